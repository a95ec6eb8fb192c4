// kamishibai-tool: the authoring tool (pack, unpack, lint).
#include <cstdio>

int main() {
  std::fprintf(stderr,
               "usage: kamishibai-tool <command>\n"
               "  pack SCENARIO.txt --file-number N -o DIR\n"
               "  unpack scnN_c --file-number N\n"
               "  lint [RESOURCE_DIR]\n");
  return 1;
}
