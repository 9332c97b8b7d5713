#pragma once

// The windows a level stops at: the shop, and the steal and bonus-level offers.
#include "game/ui/ShopWindow.h"
#include "game/ui/VehicleOfferWindow.h"
