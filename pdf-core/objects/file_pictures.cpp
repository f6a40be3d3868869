#include "objects/file_pictures.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "files/inline_pictures.h"
#include "files/picture_samples.h"
#include "files/saved_pdf_streams.h"
#include "geometry/matrix.h"
#include "page_content/content_lexer.h"
#include "page_content/saved_page_objects.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Forms are followed this deep, as a cover follows them.
constexpr int kDeepestForm = 32;

struct Candidate {
  std::span<const std::uint8_t> data;
  PdfValue dictionary;
  std::optional<PdfValue> spaces;        // the ColorSpace dictionary of the resources it is drawn with
  const std::string* content = nullptr;  // an inline picture's content
  std::optional<bool> cuttable;          // answered on first ask
};

// The matrix given by the six operands from `first` on, then `ctm`; `ctm`
// when one of them is not a number.
Matrix concatenated(const std::vector<ContentToken>& tokens, std::size_t first, const Matrix& ctm) {
  double m[6];
  for (std::size_t k = 0; k < 6; ++k) {
    const ContentToken& operand = tokens[first + k];
    const auto number = operand.kind == ContentToken::Kind::Operand ? operand.value.number() : std::nullopt;
    if (!number) return ctm;
    m[k] = *number;
  }
  return Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}.then(ctm);
}

bool is_space(std::uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
}

}  // namespace

struct FilePictures::Read {
  std::vector<std::uint8_t> bytes;  // the file read whole, when the engine reads it from one
  std::optional<SavedPdf> file;
  std::deque<std::string> contents;  // the contents inline pictures lie in
  std::vector<Candidate> pictures;
  std::set<std::uint32_t> forms_seen;
  std::vector<std::pair<std::size_t, PdfRect>> inline_boxes;  // the page's own inline pictures, by candidate

  void walk(const PdfValue* resources_value, const std::string* content, int depth) {
    const auto resources = dictionary_of(*file, resources_value);
    const auto spaces = resources ? dictionary_of(*file, resources->find("ColorSpace")) : std::nullopt;
    if (content) {
      if (const auto tokens = read_content_tokens(*content)) {
        // The page's own drawing state, for where its inline pictures lie.
        std::vector<Matrix> saved;
        Matrix ctm;
        for (std::size_t i = 0; i < tokens->size(); ++i) {
          const ContentToken& token = (*tokens)[i];
          if (depth == 0 && token.kind == ContentToken::Kind::Operator) {
            const std::string& op = token.value.text;
            if (op == "q") saved.push_back(ctm);
            if (op == "Q" && !saved.empty()) {
              ctm = saved.back();
              saved.pop_back();
            }
            if (op == "cm" && i >= 6) ctm = concatenated(*tokens, i - 6, ctm);
          }
          if (token.kind != ContentToken::Kind::InlineImage || token.data_end < token.data_begin ||
              token.data_end > content->size()) {
            continue;
          }
          if (depth == 0) inline_boxes.emplace_back(pictures.size(), ctm.box_of({0, 0, 1, 1}));
          pictures.push_back(
              {std::span(reinterpret_cast<const std::uint8_t*>(content->data()) + token.data_begin,
                         token.data_end - token.data_begin),
               inline_picture_dictionary(token.value), spaces, content, std::nullopt});
        }
      }
    }
    const auto xobjects = resources ? dictionary_of(*file, resources->find("XObject")) : std::nullopt;
    if (!xobjects) return;
    for (const auto& [name, entry] : xobjects->entries) {
      if (entry.kind != Kind::Reference) continue;
      const auto object = file->object(entry.object);
      if (!object || !object->is_stream) continue;
      const PdfValue* subtype = object->value.find("Subtype");
      if (!subtype || subtype->kind != Kind::Name) continue;
      if (subtype->text == "Image") {
        if (const auto data = file->stream_data(*object))
          pictures.push_back({*data, object->value, spaces, nullptr, std::nullopt});
      } else if (subtype->text == "Form" && depth < kDeepestForm && forms_seen.insert(entry.object).second) {
        auto form_content = decoded_stream(*file, *object);
        if (!form_content) continue;
        contents.push_back(std::move(*form_content));
        const PdfValue* own = object->value.find("Resources");
        walk(own ? own : resources_value, &contents.back(), depth + 1);
      }
    }
  }

  bool answer(Candidate& picture) {
    if (picture.cuttable) return *picture.cuttable;
    const PdfValue* spaces = picture.spaces ? &*picture.spaces : nullptr;
    bool cuttable = false;
    if (picture.content) {
      cuttable = inline_picture_kind(*file, *picture.content, picture.dictionary, spaces) &&
                 rows_read(picture.dictionary, picture.data, CoveredLook::White, spaces, *picture.content);
    } else {
      cuttable = rows_read(picture.dictionary, picture.data, CoveredLook::White);
      // Its masks are cut with it, at their own size: one the save cannot
      // read would keep the covered shape.
      for (const auto& [key, look] :
           {std::pair{"SMask", CoveredLook::Clear}, std::pair{"Mask", CoveredLook::White}}) {
        const PdfValue* entry = picture.dictionary.find(key);
        if (!cuttable || !entry || entry->kind != Kind::Reference) continue;
        const auto mask = file->object(entry->object);
        const auto data = mask && mask->is_stream ? file->stream_data(*mask) : std::nullopt;
        cuttable = data && rows_read(mask->value, *data, look);
      }
    }
    picture.cuttable = cuttable;
    return cuttable;
  }

  // Whether the save reads every row of the picture (see each_picture_row).
  bool rows_read(const PdfValue& dictionary, std::span<const std::uint8_t> data, CoveredLook look,
                 const PdfValue* spaces = nullptr, std::optional<std::string_view> content = std::nullopt) {
    const auto layout = picture_layout(*file, dictionary, look, spaces, content);
    return layout && each_picture_row(*file, dictionary, data, *layout, [](std::uint8_t*) {});
  }
};

FilePictures::FilePictures(const OwnedDocument& document, std::uint32_t page)
    : document_(document), page_(page) {}

FilePictures::~FilePictures() = default;

std::vector<PdfRect> FilePictures::unreadable_inline_pictures() {
  read();
  std::vector<PdfRect> boxes;
  for (const auto& [index, box] : read_->inline_boxes) {
    if (!read_->answer(read_->pictures[index])) boxes.push_back(box);
  }
  return boxes;
}

void FilePictures::read() {
  if (!read_) {
    read_ = std::make_unique<Read>();
    std::span<const std::uint8_t> bytes = document_.source().data;
    const LoadedDocument& loaded = document_.loaded();
    // Read, not mapped: a file another program cuts short meanwhile ends
    // the reading instead of the process.
    if (bytes.empty() && loaded.source_fd() >= 0 && !loaded.source_rewritten()) {
      read_->bytes.resize(loaded.byte_len());
      std::size_t done = 0;
      while (done < read_->bytes.size()) {
        const ssize_t got = ::pread(loaded.source_fd(), read_->bytes.data() + done,
                                    read_->bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
      }
      if (done == read_->bytes.size()) bytes = read_->bytes;
    }
    if (!bytes.empty()) read_->file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
    const auto page = read_->file ? find_saved_page(*read_->file, page_) : std::nullopt;
    if (page) {
      auto content = page_content(*read_->file, page->object.value);
      read_->contents.push_back(content ? std::move(*content) : std::string());
      read_->walk(page->resources ? &*page->resources : nullptr, content ? &read_->contents.back() : nullptr,
                  0);
    }
  }
}

std::optional<bool> FilePictures::cuttable(std::span<const std::uint8_t> raw) {
  read();
  // Several pictures may be stored alike: the picture is cut when each is.
  std::optional<bool> answer;
  for (Candidate& picture : read_->pictures) {
    // An inline picture's data as the content lexer reads it may end in
    // the white space before its EI.
    const auto data = picture.data;
    if (data.size() < raw.size() || !std::equal(raw.begin(), raw.end(), data.begin())) continue;
    if (!picture.content && data.size() != raw.size()) continue;
    if (!std::all_of(data.begin() + static_cast<std::ptrdiff_t>(raw.size()), data.end(), is_space)) continue;
    answer = answer.value_or(true) && read_->answer(picture);
  }
  return answer;
}

}  // namespace tavorin::pdf
