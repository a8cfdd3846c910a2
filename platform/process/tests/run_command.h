#pragma once
// Runs a shell command line as a user would, for tests of command-line
// tools: what it printed and its exit code (-1 when it did not exit).

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace platform::test {

struct CommandRun {
  std::string output;
  int status = -1;
};

inline CommandRun run_command(const std::string& command) {
  CommandRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (const size_t got = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace platform::test
