/*
 * Writes covered pages' contents ahead on worker threads and hands them back to the update one by
 * one, in the order given. A page whose rewrite would make new objects is declined, so the update
 * prepares it itself and numbers new objects in page order.
 */
#include "compose/covers_ahead.h"

#include "files/deflated.h"

namespace tavorin::pdf {

PreparedCover prepare_cover(const CoverRewrites& covers, const SavedPdf& file, const CoveredPage& page,
                            const NewObject& new_object) {
  PreparedCover out;
  out.covered = covers.covered_content_of(page.index, file, *page.dictionary, page.resources, new_object);
  // Quickly packed: this content is written for every covered page.
  if (out.covered) out.packed = deflated(out.covered->content, 1);
  return out;
}

CoversAhead::CoversAhead(const CoverRewrites& covers, const SavedPdf& file, std::vector<CoveredPage> pages)
    : covers_(covers), file_(file), pages_(std::move(pages)) {
  // When the file packs objects, or no threads are spared, work_ stays empty and every take gives
  // nothing.
  const unsigned threads = file_.packs_objects() ? 0 : worker_threads_for(pages_.size());
  if (threads == 0) return;
  auto work = [this](std::size_t i) -> std::optional<PreparedCover> {
    const CoveredPage& page = pages_[i];
    if (covers_.makes_copies(page.index)) return std::nullopt;
    // Never called for such a page; should it be, the page is done again in order.
    bool numbered = false;
    // The stub only records that a new object was asked for; its zero number is never kept,
    // because the result is then dropped.
    PreparedCover prepared = prepare_cover(covers_, file_, page, [&](std::string) {
      numbered = true;
      return std::uint32_t{0};
    });
    if (numbered) return std::nullopt;
    return prepared;
  };
  work_ = std::make_unique<OrderedWork<std::optional<PreparedCover>>>(pages_.size(), work, threads);
}

std::optional<PreparedCover> CoversAhead::take(std::uint32_t page) {
  // Only the next page in order is served; asking for any other returns nothing and leaves next_
  // where it was.
  if (!work_ || next_ >= pages_.size() || pages_[next_].index != page) return std::nullopt;
  return work_->take(next_++);
}

}  // namespace tavorin::pdf
