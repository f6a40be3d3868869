// The operating system's failures in the system's own words: the Russian
// reason shown to the user in place of the C library's English text.
#pragma once

#include <string>
#include <system_error>

namespace tavorin::pdf {

// The reason for `error_number` (an errno value), e.g. ENOSPC "на диске не
// осталось места"; an errno without a wording of its own is named by its
// number ("системная ошибка 123").
std::string system_error_text(int error_number);

// The same for an error code: errno values of the generic and system
// categories get the wording above, any other category keeps its own text.
std::string system_error_text(const std::error_code& code);

}  // namespace tavorin::pdf
