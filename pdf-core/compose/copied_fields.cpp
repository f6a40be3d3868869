/*
 * Copies a page's annotations onto another page through qpdf and joins the fields they bring to
 * the output's form. copy hands the annotations to qpdf's transform, then passes the new fields to
 * join. join climbs each new field to its topmost, renames clashing names and adds the result to
 * the form. The names and field objects kept between calls make each copy clash with earlier
 * copies as well as with the form.
 */
#include "compose/copied_fields.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFMatrix.hh>

#include <map>
#include <optional>

namespace tavorin::pdf {

namespace {

// The field's own partial name, or nothing.
std::optional<std::string> partial_name(QPDFObjectHandle field) {
  QPDFObjectHandle name = field.getKey("/T");
  if (!name.isString()) return std::nullopt;
  return name.getUTF8Value();
}

}  // namespace

void CopiedFields::copy(QPDFObjectHandle to, QPDFObjectHandle from, QPDFAcroFormDocumentHelper& from_form) {
  QPDFObjectHandle annots = from.getKey("/Annots");
  // A page without annotations leaves `to` as it is, and no field is joined.
  if (!annots.isArray() || annots.getArrayNItems() == 0) return;
  std::vector<QPDFObjectHandle> new_annots, new_fields;
  std::set<QPDFObjGen> old_fields;
  QPDF& from_file = from_form.getQPDF();
  // The identity matrix keeps the copies where they were. The source file is passed only when it
  // is not the output's own file; qpdf takes null as the same file.
  form_.transformAnnotations(annots, new_annots, new_fields, old_fields, QPDFMatrix(),
                             &from_file == &form_.getQPDF() ? nullptr : &from_file, &from_form);
  to.replaceKey("/Annots", QPDFObjectHandle::newArray(new_annots));
  join(new_fields);
}

void CopiedFields::join(const std::vector<QPDFObjectHandle>& fields) {
  // The form's own fields are read on the first join only. Fields joined after that are added to
  // the sets as they go, so the sets stay current without reading the form again.
  if (!read_) {
    read_ = true;
    QPDFObjectHandle form = form_.getQPDF().getRoot().getKey("/AcroForm");
    QPDFObjectHandle existing = form.isDictionary() ? form.getKey("/Fields") : QPDFObjectHandle::newNull();
    if (existing.isArray()) {
      for (QPDFObjectHandle field : existing.aitems()) {
        if (!field.isDictionary()) continue;
        if (field.isIndirect()) top_level_.insert(field.getObjGen());
        if (const auto name = partial_name(field)) names_.insert(*name);
      }
    }
  }
  // The topmost fields of the copies, each found once: a climb stops at a
  // field climbed from before.
  std::set<QPDFObjGen> climbed;
  std::vector<QPDFObjectHandle> tops;
  for (QPDFObjectHandle field : fields) {
    bool reached_known = false;
    while (field.isDictionary()) {
      // Example: widgets A and B share parent P. A climbs to P, and P is kept as a top. B stops at
      // P, already climbed, so P is not taken twice.
      if (field.isIndirect() && !climbed.insert(field.getObjGen()).second) {
        reached_known = true;
        break;
      }
      QPDFObjectHandle parent = field.getKey("/Parent");
      if (!parent.isDictionary()) break;
      field = parent;
    }
    if (!reached_known && field.isDictionary()) tops.push_back(field);
  }
  // Copies named alike keep one name between them.
  std::map<std::string, std::string> renamed;
  for (QPDFObjectHandle top : tops) {
    // A top the form already holds is neither renamed nor added again.
    if (top.isIndirect() && top_level_.contains(top.getObjGen())) continue;
    if (const auto name = partial_name(top)) {
      auto given = renamed.find(*name);
      if (given == renamed.end()) {
        std::string fresh = *name;
        // Example: with "Sig" and "Sig+1" in the form, "Sig" becomes "Sig+2". The suffix always
        // goes on the name as found, never on a suffixed one.
        for (int suffix = 1; names_.contains(fresh); ++suffix) fresh = *name + "+" + std::to_string(suffix);
        given = renamed.emplace(*name, fresh).first;
      }
      if (given->second != *name) top.replaceKey("/T", QPDFObjectHandle::newUnicodeString(given->second));
    }
    if (top.isIndirect()) top_level_.insert(top.getObjGen());
    form_.addFormField(QPDFFormFieldObjectHelper(top));
  }
  // The names given are taken for every later join.
  for (const auto& [from, to] : renamed) names_.insert(to);
}

}  // namespace tavorin::pdf
