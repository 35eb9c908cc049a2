#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::printf("usage: ridgeline [--help]\n");
      return 0;
    }
  }
  return 0;
}
