/*
 * The tour opens on page 0 unless something sets another.
 */
#include "OnboardingView.h"

std::int64_t OnboardingView::startPage = 0;
