// The page's wire fixture (tests/fixtures/wire/wire-fixture.json, written
// from the page's typed module src/engine/wireFixture.ts) decoded by the
// backend's decoders: each entry must decode to the value it means, every
// kind the decoders know must have an entry, and every alternative of the
// C++ unions must be reached.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "args/edit_plan_decoding.h"
#include "args/live_op_decoding.h"
#include "json/json_reader.h"

namespace tavorin::args {
namespace {

using namespace pdf;

// The fixture file is read and parsed once per process through a lambda-initialized static. If it
// does not read, a non-fatal failure is recorded and an empty object is substituted, so each later
// family lookup fails on its own.
const json::JsonValue& fixture() {
  static const json::JsonValue value = [] {
    std::ifstream in(std::string(TAVORIN_FIXTURES_DIR) + "/wire/wire-fixture.json");
    std::stringstream text;
    text << in.rdbuf();
    auto read = json::read_json(text.str());
    if (!read) {
      ADD_FAILURE() << "the wire fixture does not read: " << read.error();
      return json::JsonValue(json::JsonObject{});
    }
    return std::move(*read);
  }();
  return value;
}

// A missing family is reported without stopping the test. A static null is returned instead, which
// names_in treats as having no names.
const json::JsonValue& family(std::string_view name) {
  static const json::JsonValue none;
  const json::JsonValue* found = fixture().find(name);
  if (!found) ADD_FAILURE() << "the wire fixture has no `" << name << "`";
  return found ? *found : none;
}

// The names of a fixture family (an object keyed by kind).
std::set<std::string> names_in(const json::JsonValue& entries) {
  // A non-object yields an empty set, so the count and name comparisons fail instead of crashing.
  std::set<std::string> names;
  if (entries.kind() != json::JsonKind::Object) return names;
  for (const auto& [name, value] : entries.as_object()) names.insert(name);
  return names;
}

// The names a decoder knows, read from its refusal of an unknown one
// ("unknown variant `?`, expected one of `a`, `b`").
template <typename Decoder>
std::set<std::string> names_known(Decoder decode, std::string_view probe) {
  // The decoder is probed with a name it should refuse, and the accepted names are collected from
  // the backquoted words in its message.
  auto value = json::read_json(probe);
  auto decoded = decode(*value);
  EXPECT_FALSE(decoded.has_value()) << probe;
  if (decoded) return {};
  const std::string error = decoded.error();
  // Cutting at "expected" drops the probe's own quoted name. If the word is absent, the clamp to
  // size gives an empty tail and no names.
  const std::string listed = error.substr(std::min(error.find("expected"), error.size()));
  std::set<std::string> names;
  // Each match captures the text between backquotes: "unknown variant `?`, expected `move` or
  // `delete`" yields {move, delete}.
  const std::regex quoted("`([^`]*)`");
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), quoted); it != std::sregex_iterator();
       ++it) {
    names.insert((*it)[1]);
  }
  EXPECT_FALSE(names.empty()) << error;
  return names;
}

// Decodes every entry of `entries` (keyed by name) and compares it with
// `expected`; answers the decoded values by name.
template <typename T, typename Decoder>
std::map<std::string, T> expect_decoded(std::string_view what, const json::JsonValue& entries, Decoder decode,
                                        const std::map<std::string, T>& expected) {
  // Counts are compared first so a missing or extra fixture entry shows. Entries with no
  // expectation, or ones the decoder refuses, are reported and skipped, so the returned map holds
  // only values that actually decoded.
  std::map<std::string, T> decoded_values;
  EXPECT_EQ(names_in(entries).size(), expected.size()) << what;
  if (entries.kind() != json::JsonKind::Object) return decoded_values;
  for (const auto& [name, value] : entries.as_object()) {
    auto wanted = expected.find(name);
    if (wanted == expected.end()) {
      ADD_FAILURE() << what << " `" << name << "` has no expected value in this test";
      continue;
    }
    auto decoded = decode(JsonRef(value));
    if (!decoded) {
      ADD_FAILURE() << what << " `" << name << "` refused: " << decoded.error();
      continue;
    }
    EXPECT_EQ(*decoded, wanted->second) << what << " `" << name << "`";
    decoded_values.emplace(name, *decoded);
  }
  return decoded_values;
}

// The alternatives of `values` reached, as indices.
template <typename Variant>
std::set<std::size_t> alternatives_reached(const std::map<std::string, Variant>& values) {
  // Each decoded value contributes its variant index; comparing the set size with variant_size_v
  // shows each alternative appears at least once.
  std::set<std::size_t> reached;
  for (const auto& [name, value] : values) reached.insert(value.index());
  return reached;
}

constexpr RgbColor kRed{200, 16, 32};
constexpr RgbColor kBlack{0, 0, 0};

// The keys match the fixture's entry names, and each value is what that entry must decode to.
const std::map<std::string, ObjectOp>& expected_object_ops() {
  static const std::map<std::string, ObjectOp> ops = {
      {"move", MoveOp{2.5f, -4.0f}},
      {"delete", DeleteOp{}},
      {"setText", SetTextOp{"Привет, world"}},
      {"setFill", SetFillOp{kRed, 128}},
      {"setStroke", SetStrokeOp{{0, 64, 255}, 255, 1.5f}},
      {"resize", ResizeOp{120.5f, 40.0f}},
  };
  return ops;
}

const std::map<std::string, LiveOp>& expected_live_ops() {
  static const std::map<std::string, LiveOp> ops = {
      {"move", MoveOp{-10.0f, 0.5f}},          {"setFill", SetFillOp{{1, 2, 3}, 1}},
      {"setStroke", SetStrokeOp{kRed, 77, 0}}, {"resize", ResizeOp{10.0f, 0.25f}},
      {"setText", SetTextOp{"ёлка"}},          {"setHidden", SetHiddenOp{true}},
  };
  return ops;
}

// The markups share every member after the kind except color and opacity, so each entry differs
// only where it must.
Markup boxed_markup(MarkupKind kind, RgbColor color, float opacity) {
  return {kind, 1, 0.125f, 0.25f, 0.5f, 0.0625f, color, opacity};
}

const std::map<std::string, Markup>& expected_markups() {
  static const std::map<std::string, Markup> markups = {
      {"highlight", boxed_markup(MarkupKind::Highlight, {255, 230, 0}, 0.5f)},
      {"underline", boxed_markup(MarkupKind::Underline, kRed, 1)},
      {"strike", boxed_markup(MarkupKind::Strike, kRed, 1)},
      {"cover", boxed_markup(MarkupKind::Cover, {255, 255, 255}, 1)},
  };
  return markups;
}

// The annotation entries share the same numeric members; the "note" entry is built directly
// because its numbers differ.
Annotation boxed_annotation(AnnotationKind kind, RgbColor color, float opacity, std::string contents = "",
                            std::optional<std::string> author = std::nullopt) {
  return {kind, 1, 0.125f, 0.25f, 0.5f, 0.0625f, color, opacity, std::move(contents), std::move(author)};
}

const std::map<std::string, Annotation>& expected_annotations() {
  static const std::map<std::string, Annotation> annotations = {
      {"highlight", boxed_annotation(AnnotationKind::Highlight, {255, 230, 0}, 0.45f, "важно")},
      {"underline", boxed_annotation(AnnotationKind::Underline, kRed, 1)},
      {"strikeout", boxed_annotation(AnnotationKind::Strikeout, kRed, 1)},
      {"squiggly", boxed_annotation(AnnotationKind::Squiggly, kRed, 1, "", "Анна")},
      {"note", Annotation{AnnotationKind::Note, 0, 0.5f, 0.75f, 0, 0, {0, 0, 255}, 1, "", std::nullopt}},
      {"square", boxed_annotation(AnnotationKind::Square, {0, 128, 0}, 1)},
  };
  return annotations;
}

// Only the place varies, so the numbering plans prove coverage by counting distinct places.
Numbering numbering_at(NumberPlace place) { return {place, "{n} / {всего}", 3, 0, 2, 10.5f, 24.0f, kRed}; }

const std::map<std::string, Numbering>& expected_numberings() {
  static const std::map<std::string, Numbering> numberings = {
      {"topLeft", numbering_at(NumberPlace::TopLeft)},
      {"topCenter", numbering_at(NumberPlace::TopCenter)},
      {"topRight", numbering_at(NumberPlace::TopRight)},
      {"bottomLeft", numbering_at(NumberPlace::BottomLeft)},
      {"bottomCenter", numbering_at(NumberPlace::BottomCenter)},
      {"bottomRight", numbering_at(NumberPlace::BottomRight)},
  };
  return numberings;
}

// "tip" expects a point, while "nullTip" and "noTip" both expect std::nullopt for it.
const std::map<std::string, Callout>& expected_callouts() {
  static const std::map<std::string, Callout> callouts = {
      {"tip", Callout{0, 0.25f, 0.5f, 0.25f, 0.125f, PlanPoint{0.75f, 0.875f}, kRed, "см."}},
      {"nullTip", Callout{1, 0, 0, 1, 1, std::nullopt, kBlack, ""}},
      {"noTip", Callout{2, 0.5f, 0.5f, 0.125f, 0.125f, std::nullopt, kBlack, "a\nb"}},
  };
  return callouts;
}

// The entries of `table` in the order the page's module lists them.
template <typename T>
std::vector<T> in_page_order(const std::map<std::string, T>& table,
                             std::initializer_list<const char*> names) {
  // table.at throws on a name the table lacks, which fails the calling test.
  std::vector<T> out;
  for (const char* name : names) out.push_back(table.at(name));
  return out;
}

// This is the plan the "everyMember" fixture entry must decode to. Its lists reuse the per-kind
// tables in the page's order, and each object op gets a consecutive object index starting at 0.
EditPlan expected_every_member() {
  EditPlan plan;
  plan.pages = {{1, 0, 0}, {2, 4, 90}, {1, 1, 270}};
  plan.stamps = {Stamp{7, 2, 0.25f, 0.5f, 0.375f, -45.0f, 0.75f}};
  plan.markups = in_page_order(expected_markups(), {"highlight", "underline", "strike", "cover"});
  std::uint32_t object = 0;
  for (const ObjectOp& op : in_page_order(expected_object_ops(),
                                          {"move", "delete", "setText", "setFill", "setStroke", "resize"})) {
    plan.objects.push_back(ObjectEdit{1, object++, op});
  }
  plan.annotations = in_page_order(expected_annotations(),
                                   {"highlight", "underline", "strikeout", "squiggly", "note", "square"});
  plan.fills = {FieldFill{"форма.имя", "Анна", std::nullopt}, FieldFill{"agree", "да", 2}};
  plan.inks = {Ink{0, {{{0, 0}, {0.5f, 0.25f}}, {}}, kRed, 2, 1.0f}, Ink{1, {{{1, 1}}}, kBlack, 0.5f, 0.5f}};
  plan.callouts = in_page_order(expected_callouts(), {"tip", "nullTip", "noTip"});
  plan.numbering = numbering_at(NumberPlace::BottomCenter);
  plan.crop = Crop{0.125f, 0.0625f, 0, 0.25f, true, 1, 2};
  return plan;
}

// Three checks run here: each entry decodes to its value, the fixture's names equal the decoder's
// own list, and each ObjectOp alternative is reached.
TEST(WireFixture, EveryObjectOpDecodesToItsMeaningAndEveryAlternativeIsReached) {
  const auto decoded =
      expect_decoded("object op", family("objectOps"), decode_object_op, expected_object_ops());
  EXPECT_EQ(names_in(family("objectOps")), names_known(decode_object_op, R"({"kind": "?"})"));
  EXPECT_EQ(alternatives_reached(decoded).size(), std::variant_size_v<ObjectOp>);
}

TEST(WireFixture, EveryLiveOpDecodesToItsMeaningAndEveryAlternativeIsReached) {
  const auto decoded = expect_decoded("live op", family("liveOps"), decode_live_op, expected_live_ops());
  EXPECT_EQ(names_in(family("liveOps")), names_known(decode_live_op, R"({"kind": "?"})"));
  EXPECT_EQ(alternatives_reached(decoded).size(), std::variant_size_v<LiveOp>);
}

// Edit i must carry object index i and the i-th live op in page order.
TEST(WireFixture, TheGroupEditCarriesEveryLiveOpToItsObject) {
  auto edits = decode_live_edits(family("liveEdits"));
  ASSERT_TRUE(edits.has_value()) << edits.error();
  const auto ops =
      in_page_order(expected_live_ops(), {"move", "setFill", "setStroke", "resize", "setText", "setHidden"});
  ASSERT_EQ(edits->size(), ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ((*edits)[i].object, i);
    EXPECT_EQ((*edits)[i].op, ops[i]) << i;
  }
}

TEST(WireFixture, EveryKindAndPlaceDecodesToItsMeaning) {
  expect_decoded("markup", family("markupKinds"), decode_markup, expected_markups());
  EXPECT_EQ(names_in(family("markupKinds")), names_known(decode_markup_kind, R"("?")"));
  expect_decoded("annotation", family("annotationKinds"), decode_annotation, expected_annotations());
  EXPECT_EQ(names_in(family("annotationKinds")), names_known(decode_annotation_kind, R"("?")"));
  expect_decoded("numbering", family("numberPlaces"), decode_numbering, expected_numberings());
  EXPECT_EQ(names_in(family("numberPlaces")), names_known(decode_number_place, R"("?")"));
  // Callouts have no name enum to probe, so only their values are checked.
  expect_decoded("callout", family("callouts"), decode_callout, expected_callouts());
}

TEST(WireFixture, PlansDecodeToTheirMeaning) {
  const json::JsonValue& plans = family("plans");
  ASSERT_EQ(plans.kind(), json::JsonKind::Object);
  EditPlan pages_only;
  pages_only.pages = {{3, 2, 180}};
  // "nullMembers" expects a default EditPlan, so members sent as null must decode as absent or
  // empty.
  const std::map<std::string, EditPlan> expected = {
      {"everyMember", expected_every_member()},
      {"pagesOnly", pages_only},
      {"nullMembers", EditPlan{}},
  };
  for (const auto& [name, plan] : expected) {
    const json::JsonValue* sent = plans.find(name);
    ASSERT_NE(sent, nullptr) << name;
    auto decoded = decode_edit_plan(*sent);
    ASSERT_TRUE(decoded.has_value()) << name << ": " << decoded.error();
    EXPECT_EQ(*decoded, plan) << name;
  }
  // Every member of the full plan is given, so none was passed over.
  const EditPlan every = expected_every_member();
  // A member left empty in the expectation would let a decoder that skips that member still
  // compare equal.
  EXPECT_TRUE(!every.stamps.empty() && !every.markups.empty() && !every.objects.empty() &&
              !every.annotations.empty() && !every.fills.empty() && !every.inks.empty() &&
              !every.callouts.empty() && every.numbering && every.crop);

  const json::JsonValue* numbering_plans = plans.find("numberingPlans");
  ASSERT_NE(numbering_plans, nullptr);
  // decode_edit_plan serves as the element decoder. Each plan must carry a numbering, and the
  // places collected must cover all six.
  auto decoded = decode_list(*numbering_plans, decode_edit_plan);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  std::set<NumberPlace> places;
  for (const EditPlan& plan : *decoded) {
    ASSERT_TRUE(plan.numbering.has_value());
    places.insert(plan.numbering->place);
  }
  EXPECT_EQ(places.size(), expected_numberings().size());
}

}  // namespace
}  // namespace tavorin::args
