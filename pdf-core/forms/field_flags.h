// Field flags of interactive form fields (ISO 32000-1, 12.7.3.1 and 12.7.4.3),
// as FPDFAnnot_GetFormFieldFlags reports them.
#pragma once

namespace tavorin::pdf::field_flags {

inline constexpr int kReadOnly = 1;
inline constexpr int kRequired = 2;
inline constexpr int kMultiline = 4096;      // text fields
inline constexpr int kPassword = 0x2000;     // text fields
inline constexpr int kComb = 0x1000000;      // text fields
inline constexpr int kRichText = 0x2000000;  // text fields

}  // namespace tavorin::pdf::field_flags
