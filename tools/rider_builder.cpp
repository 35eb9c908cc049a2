// rider_builder: writes the rider prefabs and the race sparks (tools/rider_prefabs.h) into an
// assets folder.
//   rider_builder <assets folder>          write every file
//   rider_builder --check <assets folder>  exit 1, naming each file, when a committed file differs
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/rider_prefabs.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: rider_builder [--check] <assets folder>\n");
    return 2;
  }
  const std::string root = argv[argc - 1];
  int bad = 0;
  for (const RidgelineTools::GeneratedFile& f : RidgelineTools::RiderContent()) {
    const std::string file = root + "/" + f.path;
    if (check) {
      std::ifstream in(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text != f.text) {
        std::fprintf(stderr, "%s: differs from its description in tools/rider_prefabs.h\n", file.c_str());
        ++bad;
      }
      continue;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << f.text;
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", file.c_str());
      ++bad;
    }
  }
  return bad == 0 ? 0 : 1;
}
