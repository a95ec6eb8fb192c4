#pragma once
// A header that no source includes, reaching up by a relative path.
#include "../scene/Scripts.h"
