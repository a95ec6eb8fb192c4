// kamishibai: the player. Flags and start-up only; the game lives in the subsystem folders.
#include <cstdio>

int main() {
  std::fprintf(stderr, "kamishibai: not playable yet\n");
  return 1;
}
