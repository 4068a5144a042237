/*
 * Defines the one start provider shared by sheet openers and the sheet.
 */
#include "AddAccountSheet.h"

std::optional<ProviderKind> AddAccountSheet::startOn;
