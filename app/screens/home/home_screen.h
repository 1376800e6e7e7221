#pragma once

#include "kelvora_export.h"

#include "widgets/general/page.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class CaseListStore;
class DesktopSidebar;
class HomeBottomBar;
class HomeScreen;
class Navigator;

// The global key every shell is created with: it gives the one live shell, or null when no
// shell is shown (so a leftover callback that reaches for it does nothing).
class KELVORA_APP_EXPORT HomeKey {
public:
    HomeScreen *currentState() const { return _state.data(); }
    explicit operator bool() const { return !_state.isNull(); }

private:
    friend class HomeScreen;
    QPointer<HomeScreen> _state;
};

extern KELVORA_APP_EXPORT HomeKey homeKey;

// The signed-in shell: five sections (dashboard, cases, sessions, legal search, profile), switched
// with a bottom bar on narrow windows and a side bar from 768 wide (expanded from 1200). On wide
// windows the pages a section opens go on a nested navigator inside the content area, beside
// the side bar. When the session expires the sign-in screen becomes the only page.
class KELVORA_APP_EXPORT HomeScreen : public Page {
    Q_OBJECT
public:
    enum Section { dashboard = 0, cases = 1, agenda = 2, legalSearch = 3, profile = 4 };
    static constexpr int sectionCount = 5;
    static constexpr int wideWidth = 768;
    static constexpr int expandedWidth = 1200;

    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Shows section `index`; on wide windows first closes the pages open beside the side
    // bar. Does nothing when the shell has been closed or the index is not a section.
    void showTab(int index);
    void showProfileTab() { showTab(profile); }

    int currentIndex() const { return _currentIndex; }
    // The page of a section; each is created once, when first shown or asked for (or soon
    // after the shell is first shown), and keeps its state.
    QWidget *section(int index) const;
    // The nested navigator of the wide layout, or null while the narrow layout is used.
    Navigator *nestedNavigator() const { return _nestedNavigator; }
    DesktopSidebar *sidebar() const { return _sidebar; }
    HomeBottomBar *bottomBar() const { return _bottomBar; }

    // The session's case list, which the sections read and feed.
    CaseListStore *caseListStore() const { return _caseListStore; }

    // Builds the page of a section; the composition root fills all five. A section without a
    // factory stays blank and the miss is logged as an error.
    using SectionFactory = std::function<QWidget *()>;
    static void setSectionFactory(int index, SectionFactory factory);
    static bool hasSectionFactory(int index);

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuild();
    void _scheduleRebuild();
    void _handleSessionChange(bool expired);
    bool _isShown() const;
    void _useNested(bool nested);
    QWidget *_ensureSection(int index);
    void _buildNextSection();

    // Delay of the first background build after the shell is shown, in ms.
    static constexpr int firstBuildDelayMs = 50;

    int _currentIndex = 0;
    int _tabIndex = 0; // the copy the nested navigator's first page follows
    QStackedWidget *_tabs;
    QWidget *_contentSlot;
    QVBoxLayout *_contentLayout;
    QPointer<Navigator> _nestedNavigator;
    DesktopSidebar *_sidebar;
    HomeBottomBar *_bottomBar;
    QMetaObject::Connection _sessionListener;
    CaseListStore *_caseListStore;
    bool _rebuildScheduled = false;
    bool _backgroundBuildStarted = false;
    std::array<QPointer<QWidget>, sectionCount> _sections;
};

} // namespace kelvora
