// Where the programs of this build folder are: gsmalarmctl, the simulated device, the window and the
// store's saving helper of the fault tests. tests/CMakeLists.txt writes the paths into a source file
// of the build folder, so that the test files themselves compile alike in every build folder. A
// program this build folder does not build has an empty path.
#pragma once

#include <QString>

namespace testprograms {

QString gsmalarmctl();
QString simulator();
QString window();
QString storeSaver();

} // namespace testprograms
