#pragma once

#include "kelvora_export.h"

namespace kelvora {

// Where a new case file comes from.
enum class FileSource {
    camera,     // a new photo taken now
    gallery,    // an image from the user's pictures
    deviceFiles // any allowed file from the file system
};

} // namespace kelvora
