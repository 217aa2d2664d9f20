// The direction of a device row: input, output or both.
#pragma once

namespace sarnox {

/// Direction of a device row of the device manager; the numbers are the stored codes.
enum class DeviceKind : int { Input = 0, Output = 1, Duplex = 2 };

}  // namespace sarnox
