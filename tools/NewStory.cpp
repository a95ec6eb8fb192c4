#include "tools/NewStory.h"

int NewStoryCommand(const std::string&, std::ostream&, std::ostream&) { return 1; }
