#pragma once
// Every server model class of the app, and the list the model registry starts from.
#include <vector>

#include "models/CoreModels.h"
#include "models/ListModels.h"
#include "models/LocationModel.h"
#include "models/MessageNewCountModel.h"
#include "models/RecordModels.h"
#include "models/WatermarkLibraryModels.h"

namespace kv {

// The server model classes of this folder, in no particular order. ModelRegistry starts
// from these; prefer ModelRegistry::classNamed to look a class up.
const std::vector<const ModelClass*>& serverModelClasses();

}  // namespace kv
