/*
 * Flattens one CFF2 glyph into a standalone Type 2 charstring. Flattener walks the charstring
 * bytes, pushing operands as 16.16 values on its stack, recursing into subroutines and resolving
 * blend and vsindex; apply then checks each drawing operator's operand count and breaks
 * multi-segment operators into single lines and curves. Writer gathers runs of rlineto or
 * rrcurveto segments, flushes them when the operator changes or the run would pass kMostArgs,
 * encodes numbers in Type 2 form and puts the width before the first operator. flatten_glyph runs
 * one Flattener per glyph and charges its steps and bytes to the font's shared FontBudget.
 */
#include "fonts/cff2_charstrings.h"

#include <algorithm>
#include <array>
#include <span>

namespace tavorin::fonts::cff2 {

namespace {

using Value = std::int64_t;  // a 16.16 fixed-point number
using Args = std::span<const Value>;

// Every value on the stack is scaled by kOne, so the operand byte 239 (100) is held as 6553600.
constexpr Value kOne = 65536;
constexpr std::size_t kMostOperands = 513;    // CFF2's operand stack
constexpr int kDeepestSubr = 10;              // Type 2's subroutine nesting
// Being even, 46 keeps (edge, width) pairs and rlineto pairs whole; rrcurveto runs stop at 42
// operands, the largest multiple of 6 not above it.
constexpr std::size_t kMostArgs = 46;         // under Type 2's 48, width aside
constexpr std::size_t kLongestGlyph = 65536;  // bytes of one flattened charstring
// Numbers and operators read for one glyph: subroutines that call each
// other many times over unfold without end even when they draw nothing.
constexpr std::size_t kMostSteps = std::size_t{1} << 20;

// Charstring operators (escaped ones as 1200 + x).
enum Op : unsigned {
  kHstem = 1,
  kVstem = 3,
  kVmoveto = 4,
  kRlineto = 5,
  kHlineto = 6,
  kVlineto = 7,
  kRrcurveto = 8,
  kCallsubr = 10,
  kReturn = 11,
  kEndchar = 14,
  kVsindex = 15,
  kBlend = 16,
  kHstemhm = 18,
  kHintmask = 19,
  kCntrmask = 20,
  kRmoveto = 21,
  kHmoveto = 22,
  kVstemhm = 23,
  kRcurveline = 24,
  kRlinecurve = 25,
  kVvcurveto = 26,
  kHhcurveto = 27,
  kCallgsubr = 29,
  kVhcurveto = 30,
  kHvcurveto = 31,
  kHflex = 1234,
  kFlex = 1235,
  kHflex1 = 1236,
  kFlex1 = 1237,
};

std::unexpected<std::string> refused(const std::string& what) {
  return std::unexpected("контуры CFF2 не читаются: " + what);
}

// The Type 2 charstring being written.
class Writer {
 public:
  // A width of 0 writes no width at all; any other is kept as 16.16 and written once, ahead of the
  // first operator's operands.
  explicit Writer(std::int32_t width) {
    if (width != 0) width_ = Value{width} * kOne;
  }

  std::size_t size() const { return bytes_.size(); }

  // Flushing first keeps any buffered lines or curves ahead of this operator in the output.
  void op(unsigned code, Args args) {
    flush();
    emit(code, args);
  }

  // A stem operator's (edge, width) pairs, split into operators of at most
  // kMostArgs operands; each operator's first edge counts from 0.
  void stems(unsigned code, Args args) {
    flush();
    Value edge = 0;
    for (std::size_t at = 0; at < args.size(); at += kMostArgs) {
      std::vector<Value> chunk(
          args.begin() + static_cast<std::ptrdiff_t>(at),
          args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), at + kMostArgs)));
      // Adding the sum of all earlier values makes a later chunk's first edge an offset from 0;
      // e.g. with 50 stem values, the 47th gains the sum of the first 46.
      chunk[0] += edge;
      for (std::size_t i = at; i < at + chunk.size(); ++i) edge += args[i];
      emit(code, chunk);
    }
  }

  // Bytes after an operator: a hint mask.
  void raw(Bytes bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

  void line(Value dx, Value dy) {
    const std::array<Value, 2> d{dx, dy};
    segment(kRlineto, d);
  }
  void curve(std::array<Value, 6> d) { segment(kRrcurveto, d); }

  // Going through op flushes pending segments, so a glyph that draws nothing still gets its width,
  // if any, and then endchar; bytes_ is moved out, leaving the Writer spent.
  std::vector<std::uint8_t> finish() {
    op(kEndchar, {});
    return std::move(bytes_);
  }

 private:
  void segment(unsigned code, Args args) {
    // Segments of one operator collect until a different one arrives or the next would pass
    // kMostArgs; e.g. 24 line pairs become one rlineto of 23 pairs and one of 1.
    if (pending_code_ != code || pending_.size() + args.size() > kMostArgs) flush();
    pending_code_ = code;
    pending_.insert(pending_.end(), args.begin(), args.end());
  }

  void flush() {
    if (pending_.empty()) return;
    emit(pending_code_, pending_);
    pending_.clear();
  }

  void emit(unsigned code, Args args) {
    // The width rides in front of whichever operator is emitted first (stems, moveto, a mask
    // operator or endchar) and is then dropped so it appears only once.
    if (width_) {
      number(*width_);
      width_.reset();
    }
    for (const Value value : args) number(value);
    // Escaped operators, kept as 1200 + x, are written as the two bytes 12 and x; flex (1235)
    // becomes 12 35.
    if (code >= 1200) {
      bytes_.push_back(12);
      bytes_.push_back(static_cast<std::uint8_t>(code - 1200));
    } else {
      bytes_.push_back(static_cast<std::uint8_t>(code));
    }
  }

  void number(Value value) {
    // Whole values within int16 take Type 2's integer forms: 100 becomes 239, 500 becomes 248 136,
    // -500 becomes 252 136 and 2000 becomes 28 7 208.
    if (value % kOne == 0 && value / kOne >= -32768 && value / kOne <= 32767) {
      const std::int64_t v = value / kOne;
      if (v >= -107 && v <= 107) {
        bytes_.push_back(static_cast<std::uint8_t>(v + 139));
      } else if (v >= 108 && v <= 1131) {
        bytes_.push_back(static_cast<std::uint8_t>(((v - 108) >> 8) + 247));
        bytes_.push_back(static_cast<std::uint8_t>((v - 108) & 0xFF));
      } else if (v >= -1131 && v <= -108) {
        bytes_.push_back(static_cast<std::uint8_t>(((-v - 108) >> 8) + 251));
        bytes_.push_back(static_cast<std::uint8_t>((-v - 108) & 0xFF));
      } else {
        bytes_.push_back(28);
        bytes_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
      }
      return;
    }
    // Values come from 16.16 operands and sums of hint edges; those outside
    // 32 bits wrap as the reader's own arithmetic would.
    const auto fixed = static_cast<std::uint32_t>(value);
    // Anything else, such as 1.5 (98304), is written as 255 and the 32-bit 16.16 value big-endian,
    // here 0 1 128 0.
    bytes_.push_back(255);
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(fixed >> shift));
  }

  std::vector<std::uint8_t> bytes_;
  // Empty once the width has been written, or from the start when the width was 0.
  std::optional<Value> width_;
  // Together with pending_, the run of line or curve segments not yet emitted; both are cleared by
  // flush.
  unsigned pending_code_ = 0;
  std::vector<Value> pending_;
};

class Flattener {
 public:
  // Each per-glyph limit is the smaller of the glyph's own cap and what the font budget has left;
  // budget_binds_ records whether the budget is the tighter one so too_long can say which ran out.
  Flattener(const GlyphSources& sources, std::int32_t width, const FontBudget& budget)
      : sources_(sources),
        out_(width),
        vsindex_(sources.vsindex),
        most_steps_(std::min<std::uint64_t>(kMostSteps, budget.steps)),
        most_bytes_(std::min<std::uint64_t>(kLongestGlyph, budget.bytes)),
        budget_binds_(budget.steps < kMostSteps || budget.bytes < kLongestGlyph),
        font_bytes_(budget.bytes) {}

  std::expected<std::vector<std::uint8_t>, std::string> run(Bytes charstring) {
    auto walked = walk(charstring, 0);
    if (!walked) return std::unexpected(walked.error());
    auto written = out_.finish();
    // The finished bytes include the last flushed segments and endchar, which the walk's size
    // check never saw, so they are measured against the font's remaining bytes here.
    if (written.size() > font_bytes_) return std::unexpected(std::string(kFontBudgetSpent));
    return written;
  }

  std::uint64_t steps() const { return steps_; }

 private:
  static std::size_t bias(std::size_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

  std::expected<void, std::string> walk(Bytes code, int depth) {
    // Once endchar sets ended_, this loop and every enclosing subroutine's loop stop.
    for (std::size_t at = 0; at < code.size() && !ended_;) {
      // Each number and each operator takes one step; the byte check sees only emitted bytes, not
      // segments still pending in the Writer.
      if (out_.size() > most_bytes_ || ++steps_ > most_steps_) return too_long();
      const unsigned b0 = code[at];
      // Bytes 32 to 255 and 28 are operands; every other byte below 32 is an operator.
      if (b0 >= 32 || b0 == 28) {
        if (stack_.size() >= kMostOperands) return refused("больше 513 операндов");
        if (b0 == 28) {
          if (!fits(at + 1, 2, code.size())) return refused("оборванное число");
          // 28 carries a signed 16-bit integer, scaled here to 16.16.
          stack_.push_back(Value{static_cast<std::int16_t>(u16_at(code, at + 1))} * kOne);
          at += 3;
        } else if (b0 == 255) {
          if (!fits(at + 1, 4, code.size())) return refused("оборванное число");
          // 255 already carries a 16.16 value, so it is pushed unscaled.
          stack_.push_back(static_cast<std::int32_t>(u32_at(code, at + 1)));
          at += 5;
        } else if (b0 <= 246) {
          stack_.push_back((Value{b0} - 139) * kOne);
          ++at;
        } else {
          if (at + 1 >= code.size()) return refused("оборванное число");
          // 247 to 250 give 108 to 1131 and 251 to 254 their negatives; e.g. 247 0 is 108 and 254
          // 255 is -1131.
          const Value magnitude = (Value{b0 - (b0 <= 250 ? 247u : 251u)} << 8) + code[at + 1] + 108;
          stack_.push_back((b0 <= 250 ? magnitude : -magnitude) * kOne);
          at += 2;
        }
        continue;
      }
      unsigned op = b0;
      ++at;
      if (b0 == 12) {
        if (at >= code.size()) return refused("оборванная команда");
        op = 1200 + code[at++];
      }
      if (op == kHintmask || op == kCntrmask) {
        if (!stack_.empty()) {  // stems before the first mask: an implied vstemhm
          auto stems = stem(kVstemhm);
          if (!stems) return stems;
        }
        // The mask has one bit per stem declared so far, rounded up to whole bytes: 9 stems take 2
        // bytes.
        const std::size_t mask = (stem_count_ + 7) / 8;
        if (!fits(at, mask, code.size())) return refused("оборванная маска подсказок");
        // The mask operator is written without operands and its mask bytes copied after it
        // unchanged.
        out_.op(op, {});
        out_.raw(code.subspan(at, mask));
        at += mask;
        continue;
      }
      if (op == kCallsubr || op == kCallgsubr) {
        const Index* subrs = op == kCallsubr ? sources_.local_subrs : sources_.global_subrs;
        if (stack_.empty() || !subrs) return refused("вызов отсутствующей подпрограммы");
        // The subroutine number is the popped operand plus the bias; with 100 subroutines the bias
        // is 107, so -107 calls item 0.
        const Value index = stack_.back() / kOne + static_cast<Value>(bias(subrs->items.size()));
        stack_.pop_back();
        if (index < 0 || static_cast<std::size_t>(index) >= subrs->items.size())
          return refused("вызов отсутствующей подпрограммы");
        // The charstring itself walks at depth 0, so at most 10 nested calls are followed.
        if (depth >= kDeepestSubr) return refused("подпрограммы вложены глубже 10");
        auto called = walk(subrs->items[static_cast<std::size_t>(index)], depth + 1);
        if (!called) return called;
        continue;
      }
      // A return ends only this subroutine's walk; the caller goes on after its call operator with
      // the stack as the subroutine left it.
      if (op == kReturn) return {};
      auto done = apply(op);
      if (!done) return done;
    }
    return {};
  }

  std::expected<void, std::string> stem(unsigned op) {
    // Each stem needs an (edge, width) pair, and the running count sizes later hint masks.
    if (stack_.size() % 2 != 0) return refused("нечётное число чисел подсказки");
    stem_count_ += stack_.size() / 2;
    out_.stems(op, stack_);
    stack_.clear();
    return {};
  }

  std::expected<void, std::string> apply(unsigned op);

  // Past the glyph's own caps, or past what the font has left.
  std::unexpected<std::string> too_long() const {
    // When a glyph cap was passed, the glyph is at fault even if the budget was also tighter.
    const bool glyph_caps = steps_ > kMostSteps || out_.size() > kLongestGlyph;
    if (budget_binds_ && !glyph_caps) return std::unexpected(std::string(kFontBudgetSpent));
    return refused("глиф разворачивается слишком длинным");
  }

  const GlyphSources& sources_;
  Writer out_;
  // Starts as the Private DICT's vsindex; a vsindex operator in the charstring replaces it.
  std::size_t vsindex_;
  std::vector<Value> stack_;
  std::size_t stem_count_ = 0;
  std::uint64_t most_steps_;
  std::uint64_t most_bytes_;
  bool budget_binds_;
  std::uint64_t font_bytes_;
  std::uint64_t steps_ = 0;
  bool ended_ = false;
};

std::expected<void, std::string> Flattener::apply(unsigned op) {
  const std::size_t n = stack_.size();
  // A view of the stack, read by the cases below before stack_ is cleared at the end.
  const Args a = stack_;
  auto wrong = [&] { return refused("неверное число операндов команды " + std::to_string(op)); };
  switch (op) {
    case kHstem:
    case kHstemhm:
    case kVstem:
    case kVstemhm: return stem(op);
    case kVsindex: {
      // vsindex must be a single non-negative number naming an existing ItemVariationData.
      if (n != 1 || a[0] < 0 || static_cast<std::size_t>(a[0] / kOne) >= sources_.regions->size())
        return refused("неверный vsindex");
      vsindex_ = static_cast<std::size_t>(a[0] / kOne);
      stack_.clear();
      return {};
    }
    case kBlend: {
      // With k = 2 and stack {a, b, da1, da2, db1, db2, 2}, n is 7, count 2 and 2 × 3 = 6 fits in
      // 6; popping the count and dropping 4 deltas leaves {a, b} for the next operator.
      if (n == 0 || a[n - 1] < 0 || sources_.regions->empty()) return refused("неверный blend");
      const std::size_t count = static_cast<std::size_t>(a[n - 1] / kOne);
      const std::size_t k = vsindex_ < sources_.regions->size() ? (*sources_.regions)[vsindex_] : 0;
      if (count > n || count * (k + 1) > n - 1) return refused("неверный blend");
      stack_.pop_back();
      stack_.resize(stack_.size() - count * k);  // the default values stay
      return {};
    }
    case kEndchar:  // not CFF2's, but it ends a glyph all the same
      if (n != 0) return wrong();
      ended_ = true;
      return {};
    case kRmoveto:
      if (n != 2) return wrong();
      out_.op(op, a);
      break;
    case kHmoveto:
    case kVmoveto:
      if (n != 1) return wrong();
      out_.op(op, a);
      break;
    case kRlineto:
      if (n == 0 || n % 2 != 0) return wrong();
      // Each pair becomes its own segment, which the Writer gathers back into rlineto runs.
      for (std::size_t i = 0; i < n; i += 2) out_.line(a[i], a[i + 1]);
      break;
    case kHlineto:
    case kVlineto:
      if (n == 0) return wrong();
      for (std::size_t i = 0; i < n; ++i) {
        // hlineto starts horizontal and vlineto vertical, then they alternate: hlineto 10 20 30
        // gives lines (10, 0), (0, 20), (30, 0).
        const bool horizontal = (i % 2 == 0) == (op == kHlineto);
        out_.line(horizontal ? a[i] : 0, horizontal ? 0 : a[i]);
      }
      break;
    case kRrcurveto:
      if (n == 0 || n % 6 != 0) return wrong();
      for (std::size_t i = 0; i < n; i += 6)
        out_.curve({a[i], a[i + 1], a[i + 2], a[i + 3], a[i + 4], a[i + 5]});
      break;
    case kRcurveline:
      if (n < 8 || (n - 2) % 6 != 0) return wrong();
      for (std::size_t i = 0; i + 2 < n; i += 6)
        out_.curve({a[i], a[i + 1], a[i + 2], a[i + 3], a[i + 4], a[i + 5]});
      out_.line(a[n - 2], a[n - 1]);
      break;
    case kRlinecurve:
      if (n < 8 || (n - 6) % 2 != 0) return wrong();
      for (std::size_t i = 0; i + 6 < n; i += 2) out_.line(a[i], a[i + 1]);
      out_.curve({a[n - 6], a[n - 5], a[n - 4], a[n - 3], a[n - 2], a[n - 1]});
      break;
    case kHhcurveto:
    case kVvcurveto: {
      if (n < 4 || n % 4 > 1) return wrong();
      // An odd leading value is the first curve's offset across the direction and curves start at
      // index 1; hhcurveto 5 10 20 30 40 becomes rrcurveto 10 5 20 30 40 0.
      std::size_t i = n % 4;
      Value across = i ? a[0] : 0;  // the first curve's offset across the direction
      for (; i < n; i += 4, across = 0) {
        if (op == kHhcurveto) {
          out_.curve({a[i], across, a[i + 1], a[i + 2], a[i + 3], 0});
        } else {
          out_.curve({across, a[i], a[i + 1], a[i + 2], 0, a[i + 3]});
        }
      }
      break;
    }
    case kHvcurveto:
    case kVhcurveto: {
      if (n < 4 || n % 4 > 1) return wrong();
      bool horizontal = op == kHvcurveto;
      for (std::size_t i = 0; i + 4 <= n; i += 4, horizontal = !horizontal) {
        // A fifth value after the last group of four sets that curve's final coordinate, otherwise
        // 0; hvcurveto 10 20 30 40 becomes rrcurveto 10 0 20 30 0 40.
        const Value last = i + 5 == n ? a[i + 4] : 0;
        if (horizontal) {
          out_.curve({a[i], 0, a[i + 1], a[i + 2], last, a[i + 3]});
        } else {
          out_.curve({0, a[i], a[i + 1], a[i + 2], a[i + 3], last});
        }
      }
      break;
    }
    // Flex operators are copied as they stand once their fixed operand counts match.
    case kHflex:
      if (n != 7) return wrong();
      out_.op(op, a);
      break;
    case kFlex:
      if (n != 13) return wrong();
      out_.op(op, a);
      break;
    case kHflex1:
      if (n != 9) return wrong();
      out_.op(op, a);
      break;
    case kFlex1:
      if (n != 11) return wrong();
      out_.op(op, a);
      break;
    // Any other operator, such as 2 or 9, is refused.
    default: return refused("неизвестная команда " + std::to_string(op));
  }
  // Drawing operators consume their operands here; stems and vsindex clear the stack in their own
  // cases and blend leaves the default values on it.
  stack_.clear();
  return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> flatten_glyph(Bytes charstring,
                                                                    const GlyphSources& sources,
                                                                    std::int32_t width, FontBudget& budget) {
  // A missing regions list becomes an empty one so apply can dereference it; vsindex and blend are
  // then refused.
  static const std::vector<std::uint16_t> kNoRegions;
  GlyphSources checked = sources;
  if (!checked.regions) checked.regions = &kNoRegions;
  Flattener flattener(checked, width, budget);
  auto written = flattener.run(charstring);
  // Steps are charged even when the glyph fails; bytes only when a charstring was produced, and
  // both stop at zero.
  budget.steps -= std::min(budget.steps, flattener.steps());
  budget.bytes -= std::min<std::uint64_t>(budget.bytes, written ? written->size() : 0);
  return written;
}

}  // namespace tavorin::fonts::cff2
