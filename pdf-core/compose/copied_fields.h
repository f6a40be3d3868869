// The fields of annotations copied onto an output page, joined to the
// output's form. A copied field whose name the form already holds is
// renamed, the suffix "+1", "+2"... going to its topmost named field, so
// every field below it takes a new full name with it. Work grows with the
// fields copied and the form's top-level fields, however deep a field's
// parent chain runs (a name is never spelled out along the chain).
#pragma once

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <string>
#include <vector>

namespace tavorin::pdf {

class CopiedFields {
 public:
  // `form`: the output's form (borrowed; it must outlive this).
  explicit CopiedFields(QPDFAcroFormDocumentHelper& form) : form_(form) {}

  // Gives `to` private copies of the annotations of `from` (a page of the
  // output's file or of `from_form`'s), their fields copied along, and
  // joins those fields to the form, renaming the ones whose names clash.
  void copy(QPDFObjectHandle to, QPDFObjectHandle from, QPDFAcroFormDocumentHelper& from_form);

 private:
  void join(const std::vector<QPDFObjectHandle>& fields);

  QPDFAcroFormDocumentHelper& form_;
  bool read_ = false;
  std::set<std::string> names_;     // top-level names the form holds
  std::set<QPDFObjGen> top_level_;  // top-level fields the form holds
};

}  // namespace tavorin::pdf
