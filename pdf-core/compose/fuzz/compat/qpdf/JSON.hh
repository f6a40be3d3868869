// Used only by the page assembly's fuzz build: clang compiles a C++20
// std::vector's destructor as soon as qpdf's JSON.hh names one inside the
// still incomplete class JSON, and fails. Declared here first as an
// explicit specialization, it is compiled only once the class is complete.
#pragma once

#include <vector>

class JSON;
template <>
constexpr std::vector<JSON>::~vector() noexcept;

#include_next <qpdf/JSON.hh>

template <>
constexpr std::vector<JSON>::~vector() noexcept {
  std::_Destroy(this->_M_impl._M_start, this->_M_impl._M_finish, this->_M_get_Tp_allocator());
}
