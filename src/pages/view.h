#pragma once

#include "pages/control.h"

#include <QString>

#include <vector>

namespace gsmalarm {

// What the window builds a page from: its place and its rows, which are the page table's rows
// themselves.
using ViewItem = Control;

struct PageView
{
    QString container; // "Frame2".."Frame7", "Form2", "Form5", "Form6", "Frame1"
    Twips geometry;
    std::vector<ViewItem> items; // the page's table: one row per control, in the order the page shows them
};

} // namespace gsmalarm
