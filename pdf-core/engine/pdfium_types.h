// The C types of the PDFium interface, declared here from the engine's public
// documentation. The engine is loaded at run time, so no engine header is used.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// These structs are declared but never defined and only used through pointers. Each kind of engine
// handle is therefore its own pointer type, and handles of one kind cannot be passed where another
// kind is expected.
struct fpdf_document_t__;
struct fpdf_page_t__;
struct fpdf_textpage_t__;
struct fpdf_bitmap_t__;
struct fpdf_pageobject_t__;
struct fpdf_annotation_t__;
struct fpdf_bookmark_t__;
struct fpdf_dest_t__;
struct fpdf_action_t__;
struct fpdf_link_t__;
struct fpdf_font_t__;
struct fpdf_signature_t__;
struct fpdf_schhandle_t__;
struct fpdf_form_handle_t__;
struct fpdf_pageobjectmark_t__;
struct fpdf_clippath_t__;
struct fpdf_pathsegment_t__;

using FPDF_DOCUMENT = fpdf_document_t__*;
using FPDF_PAGE = fpdf_page_t__*;
using FPDF_TEXTPAGE = fpdf_textpage_t__*;
using FPDF_BITMAP = fpdf_bitmap_t__*;
using FPDF_PAGEOBJECT = fpdf_pageobject_t__*;
using FPDF_ANNOTATION = fpdf_annotation_t__*;
using FPDF_BOOKMARK = fpdf_bookmark_t__*;
using FPDF_DEST = fpdf_dest_t__*;
using FPDF_ACTION = fpdf_action_t__*;
using FPDF_LINK = fpdf_link_t__*;
using FPDF_FONT = fpdf_font_t__*;
using FPDF_SIGNATURE = fpdf_signature_t__*;
using FPDF_SCHHANDLE = fpdf_schhandle_t__*;
using FPDF_FORMHANDLE = fpdf_form_handle_t__*;
using FPDF_PAGEOBJECTMARK = fpdf_pageobjectmark_t__*;
using FPDF_CLIPPATH = fpdf_clippath_t__*;
using FPDF_PATHSEGMENT = fpdf_pathsegment_t__*;

using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_WCHAR = unsigned short;
using FPDF_WIDESTRING = const unsigned short*;
using FPDF_BYTESTRING = const char*;
using FPDF_ANNOT_APPEARANCEMODE = int;

// The engine reads and writes these plain structs by address, so member order and types must stay
// as written. Adding, reordering or widening a member changes what the engine reads.
struct FS_SIZEF {
  float width;
  float height;
};

// The six floats in order a to f, the order engine_matrix.h copies to and from EngineMatrix.
struct FS_MATRIX {
  float a, b, c, d, e, f;
};

// Members run left, top, right, bottom, so brace initialisers must follow that order.
struct FS_RECTF {
  float left, top, right, bottom;
};

struct FS_POINTF {
  float x, y;
};

// Four corners, each given as an x, y pair.
struct FS_QUADPOINTSF {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};

// colorspace holds one of the kColorSpace numbers declared below.
struct FPDF_IMAGEOBJ_METADATA {
  unsigned int width;
  unsigned int height;
  float horizontal_dpi;
  float vertical_dpi;
  unsigned int bits_per_pixel;
  int colorspace;
  int marked_content_id;
};

// Block reader handed to FPDF_LoadCustomDocument.
struct FPDF_FILEACCESS {
  // m_Param is the value the callback receives as its param argument, so the reader can reach its
  // own state through it.
  unsigned long m_FileLen;
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
  void* m_Param;
};

// Sink handed to FPDF_SaveAsCopy / FPDF_SaveWithVersion.
struct FPDF_FILEWRITE {
  // The version member must come first, ahead of the callback pointer.
  int version;
  int (*WriteBlock)(FPDF_FILEWRITE* self, const void* data, unsigned long size);
};

// Form-fill environment record of interface version 2. Every callback is
// left empty; the fields are listed only so the record has the layout and
// size the engine reads.
struct FPDF_FORMFILLINFO {
  // Every member keeps its place, even those no caller fills, because the engine locates later
  // callbacks by their offset in this record.
  int version;
  // version 1
  void* Release;
  void* FFI_Invalidate;
  void* FFI_OutputSelectedRect;
  void* FFI_SetCursor;
  void* FFI_SetTimer;
  void* FFI_KillTimer;
  void* FFI_GetLocalTime;
  void* FFI_OnChange;
  void* FFI_GetPage;
  void* FFI_GetCurrentPage;
  void* FFI_GetRotation;
  void* FFI_ExecuteNamedAction;
  void* FFI_SetTextFieldFocus;
  void* FFI_DoURIAction;
  void* FFI_DoGoToAction;
  void* m_pJsPlatform;
  // version 2
  FPDF_BOOL xfa_disabled;
  void* FFI_DisplayCaret;
  void* FFI_GetCurrentPageIndex;
  void* FFI_SetCurrentPage;
  void* FFI_GotoURL;
  void* FFI_GetPageViewRect;
  void* FFI_PageEvent;
  void* FFI_PopupMenu;
  void* FFI_OpenFile;
  void* FFI_EmailTo;
  void* FFI_UploadTo;
  void* FFI_GetPlatform;
  void* FFI_GetLanguage;
  void* FFI_DownloadFromURL;
  void* FFI_PostRequestURL;
  void* FFI_PutRequestURL;
  // version 3
  void* FFI_OnFocusChange;
  void* FFI_DoURIActionWithKeyboardModifier;
};

}  // extern "C"

namespace tavorin::pdf::engine_const {

// FPDF_GetLastError codes.
inline constexpr unsigned long kErrUnknown = 1;
// Codes 1 to 6. EngineFailure::from_last_error turns any value outside this range into 1, and
// code_name in core_error.cpp uses these same numbers.
inline constexpr unsigned long kErrFile = 2;
inline constexpr unsigned long kErrFormat = 3;
inline constexpr unsigned long kErrPassword = 4;
inline constexpr unsigned long kErrSecurity = 5;
inline constexpr unsigned long kErrPage = 6;

// Bitmap formats and render flags.
inline constexpr int kBitmapBGRA = 4;
// kBitmapBGRA is a format value, while the kRender values are single bits meant to be combined
// with |.
inline constexpr int kRenderAnnot = 0x01;
inline constexpr int kRenderLcdText = 0x02;
inline constexpr int kRenderReverseByteOrder = 0x10;

// Page object types.
inline constexpr int kPageObjUnknown = 0;
// Type 0 covers any page object the engine does not classify.
inline constexpr int kPageObjText = 1;
inline constexpr int kPageObjPath = 2;
inline constexpr int kPageObjImage = 3;
inline constexpr int kPageObjShading = 4;
inline constexpr int kPageObjForm = 5;

// Picture colour space families (FPDF_IMAGEOBJ_METADATA::colorspace).
inline constexpr int kColorSpaceDeviceGray = 1;
// The family numbers run from 1 to 10 with no gaps.
inline constexpr int kColorSpaceDeviceRgb = 2;
inline constexpr int kColorSpaceDeviceCmyk = 3;
inline constexpr int kColorSpaceCalGray = 4;
inline constexpr int kColorSpaceCalRgb = 5;
inline constexpr int kColorSpaceLab = 6;
inline constexpr int kColorSpaceIccBased = 7;
inline constexpr int kColorSpaceSeparation = 8;
inline constexpr int kColorSpaceDeviceN = 9;
inline constexpr int kColorSpaceIndexed = 10;

// Path fill modes.
inline constexpr int kFillModeNone = 0;
// Mode 0, kFillModeNone, means the path is not filled.
inline constexpr int kFillModeAlternate = 1;
inline constexpr int kFillModeWinding = 2;

// Annotation subtypes.
inline constexpr int kAnnotText = 1;
// Only the subtypes the program names are listed. The gaps, such as 4 and 6 to 8, are subtypes
// left unnamed here.
inline constexpr int kAnnotLink = 2;
inline constexpr int kAnnotFreeText = 3;
inline constexpr int kAnnotSquare = 5;
inline constexpr int kAnnotHighlight = 9;
inline constexpr int kAnnotUnderline = 10;
inline constexpr int kAnnotSquiggly = 11;
inline constexpr int kAnnotStrikeout = 12;
inline constexpr int kAnnotInk = 15;
inline constexpr int kAnnotPopup = 16;
inline constexpr int kAnnotWidget = 20;

// Annotation colour types and appearance modes.
inline constexpr int kAnnotColor = 0;
// The two colour types select which colour of an annotation a call reads or sets;
// kAppearanceNormal selects the normal appearance stream.
inline constexpr int kAnnotInteriorColor = 1;
inline constexpr int kAppearanceNormal = 0;

// Form field types.
inline constexpr int kFieldUnknown = 0;
// Type 0, kFieldUnknown, answers for a field the engine cannot classify.
inline constexpr int kFieldPushButton = 1;
inline constexpr int kFieldCheckBox = 2;
inline constexpr int kFieldRadioButton = 3;
inline constexpr int kFieldComboBox = 4;
inline constexpr int kFieldListBox = 5;
inline constexpr int kFieldTextField = 6;
inline constexpr int kFieldSignature = 7;

// PDF object types (FPDFAnnot_GetValueType).
inline constexpr int kObjectString = 3;
// Only the object types the annotation value queries compare against are listed.
inline constexpr int kObjectName = 4;
inline constexpr int kObjectStream = 7;

// Action types.
inline constexpr unsigned long kActionGoTo = 1;
inline constexpr unsigned long kActionRemoteGoTo = 2;
inline constexpr unsigned long kActionUri = 3;
inline constexpr unsigned long kActionLaunch = 4;

// Text search flags.
inline constexpr unsigned long kMatchCase = 0x1;
// Bits that can be combined with | to ask for both case and whole-word matching.
inline constexpr unsigned long kMatchWholeWord = 0x2;

// Font types for FPDFText_LoadFont.
inline constexpr int kFontType1 = 1;
// The font type passed when a font is loaded from data.
inline constexpr int kFontTrueType = 2;

}  // namespace tavorin::pdf::engine_const
