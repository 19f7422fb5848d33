#include "high.h"
#include "../low/low.h"
