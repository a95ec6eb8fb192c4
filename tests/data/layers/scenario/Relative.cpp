// A path relative to the file gets around the include root.
#include "../menu/Menu.h"
