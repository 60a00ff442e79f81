#pragma once
// The date check's release flag and the link table the HUD uses; both belong to the
// promotions and live there.

#include "game/promotion/links.h"
#include "game/promotion/read_date.h"
