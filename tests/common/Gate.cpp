#include "Gate.h"

void Gate::open()
{
    emit opened();
}
