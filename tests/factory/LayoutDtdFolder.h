// The folder of the layout and catalog DTDs that the factory's tests parse against.
#pragma once

#include <string>

namespace sarnox::test {

/// The program's data folder holding Gizmol.dtd and the catalog's DTD.
inline const std::string dtdFolder = std::string(GIZMOL_DATA_DIR) + "/layouts";

}  // namespace sarnox::test
