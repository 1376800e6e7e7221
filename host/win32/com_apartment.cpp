#include "com_apartment.h"

#include <objbase.h>

ComApartment::ComApartment() {
    // S_FALSE (already initialised on this thread) still needs its matching uninitialise.
    _initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (_initialised)
        CoUninitialize();
}
