#pragma once

// The provider contract is part of the data service's facade.
#include "core/facade/IDataProvider.h"
