#pragma once

#include <QIcon>
#include <QPixmap>

namespace gsmalarm {

// Our own small picture: a device with an aerial and a signal, drawn rather than shipped, so that
// every size is sharp. Used as the window icon and as the picture at the top of each page.
QPixmap devicePicture(int size);
QIcon applicationIcon();

} // namespace gsmalarm
