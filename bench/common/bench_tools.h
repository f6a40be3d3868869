// Running the peer programs the benchmarks measure against.
#pragma once

#include <cstdio>
#include <string>

namespace tavorin::bench {

// Runs `command` in the shell; answers its standard output (errors dropped).
inline std::string tool_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

}  // namespace tavorin::bench
