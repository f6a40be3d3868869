// How a command reaches one open document: the registry is locked, the
// document found (an unknown or closed id answers its error), and the work
// done while the lock is held.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "document/owned_document.h"
#include "protocol/answer.h"
#include "state/app_state.h"

namespace tavorin::backend {

// Answers `use(document)`, the registry locked for the whole call.
template <typename Use>
Answer with_open_document(AppState& state, std::uint32_t doc_id, Use&& use) {
  auto registry = state.registry.lock();
  auto document = registry->get_document(doc_id);
  if (!document) return error_answer(document.error());
  return use(**document);
}

// Runs `read(document)` with the registry locked and answers
// `write(result)` once the lock is released.
template <typename Read, typename Write>
Answer query_open_document(AppState& state, std::uint32_t doc_id, Read&& read, Write&& write) {
  std::optional<std::invoke_result_t<Read&, pdf::OwnedDocument&>> result;
  Answer refused = with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    result.emplace(read(document));
    return JsonAnswer{};
  });
  if (!result) return refused;
  return write(std::move(*result));
}

}  // namespace tavorin::backend
