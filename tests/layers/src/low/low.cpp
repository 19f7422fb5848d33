#include "low.h"
#include "low/low.h"

#include "QtCore/qglobal.h"
#include <QString>

// #include "high/high.h" in a comment is no include
  #  include "high/high.h"
