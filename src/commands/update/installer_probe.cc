// Test support: a compiled installer. It writes what it was started with
// (its argument count and name) to the file that TALLYVANE_PROBE_MARK names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* mark = std::getenv("TALLYVANE_PROBE_MARK");
  if (mark == nullptr) return 2;
  std::FILE* file = std::fopen(mark, "w");
  if (file == nullptr) return 3;
  std::fprintf(file, "%d %s\n", argc, argv[0]);
  return std::fclose(file) == 0 ? 0 : 4;
}
