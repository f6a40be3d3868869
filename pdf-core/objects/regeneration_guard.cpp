#include "objects/regeneration_guard.h"

#include <memory>
#include <vector>

#include "engine/handles.h"

namespace tavorin::pdf {

namespace ec = engine_const;

namespace {

std::vector<int> object_types(const PdfiumApi& api, FPDF_PAGE page) {
  std::vector<int> types;
  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object) break;
    types.push_back(api.FPDFPageObj_GetType(object));
  }
  return types;
}

bool has_risky_objects(const std::vector<int>& types) {
  for (int type : types) {
    if (type == ec::kPageObjImage || type == ec::kPageObjShading) return true;
  }
  return false;
}

struct ScratchDocumentCloser {
  const PdfiumApi* api;
  void operator()(fpdf_document_t__* document) const { api->FPDF_CloseDocument(document); }
};

// Copies the page into a scratch document, marks the objects' contents as
// changed (an identity transform), rewrites them and reads the page back.
bool regeneration_keeps_objects(const PdfiumApi& api, const LoadedDocument& document,
                                std::uint32_t page_index, std::span<const std::uint32_t> object_indices,
                                const std::vector<int>& types) {
  std::unique_ptr<fpdf_document_t__, ScratchDocumentCloser> scratch(api.FPDF_CreateNewDocument(),
                                                                     ScratchDocumentCloser{&api});
  if (!scratch) return false;
  const int index = static_cast<int>(page_index);
  if (!api.FPDF_ImportPagesByIndex(scratch.get(), document.handle(), &index, 1, 0)) return false;
  {
    PagePtr copy(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
    if (!copy) return false;
    const FS_MATRIX identity{1, 0, 0, 1, 0, 0};
    for (const std::uint32_t object_index : object_indices) {
      // An index past the end is left to the edit, which answers its own error.
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(copy.get(), static_cast<int>(object_index));
      if (object && !api.FPDFPageObj_TransformF(object, &identity)) return false;
    }
    if (!api.FPDFPage_GenerateContent(copy.get())) return false;
  }
  PagePtr reread(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
  return reread && object_types(api, reread.get()) == types;
}

}  // namespace

CoreError unwritable_page_error() {
  return CoreError::malformed(
      "на странице есть встроенные картинки или заливки, которые PDFium не может записать заново: "
      "правка стёрла бы их");
}

std::expected<void, CoreError> check_regeneration_keeps_objects(const PdfiumLock&, const LoadedDocument& document,
                                                                FPDF_PAGE page, std::uint32_t page_index,
                                                                std::span<const std::uint32_t> object_indices) {
  const PdfiumApi& api = document.api();
  if (object_indices.empty()) return {};
  const std::vector<int> types = object_types(api, page);
  if (!has_risky_objects(types)) return {};
  if (regeneration_keeps_objects(api, document, page_index, object_indices, types)) return {};
  return std::unexpected(unwritable_page_error());
}

}  // namespace tavorin::pdf
