// The shell's first two sections: the dashboard and the case list.
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/projects/projects_screen.h"
#include "widgets/general/navigator.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    HomeScreen::setSectionFactory(HomeScreen::dashboard, [] { return new HomeTab; });
    HomeScreen::setSectionFactory(HomeScreen::cases, [] { return new ProjectsScreen; });
    return true;
}();

} // namespace
