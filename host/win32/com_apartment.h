#pragma once

// COM for the user-interface thread as a single-threaded apartment (the native file dialogs and
// the share service need it), released when the object goes out of scope.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    bool initialised() const { return _initialised; }

private:
    bool _initialised = false;
};
