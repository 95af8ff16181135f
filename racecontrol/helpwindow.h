#pragma once
// Kestrel's help: short pages of its own (data/help/<topic>.html, Qt rich text) shown in a window
// of Kestrel's, one topic per window that has a Help button or answers F1.
#include "platform/ui/form.h"

#include <functional>

class QTextBrowser;
namespace platform { class TButton; }

class THelpWindow final : public platform::TForm {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows the page of a topic (not modal; it stays above the window that asked). False when
    // the topic has no page, which the window then says in place of the page.
    bool ShowTopic(int topic);
    // The file of a topic's page in the program's data folder.
    static QString PageFile(int topic);

    int Topic() const { return topic_; }

private:
    QTextBrowser* Page = nullptr;
    platform::TButton* btnClose = nullptr;
    int topic_ = 0;
};

// F1 anywhere in the window runs its Help button's action.
void BindF1(QWidget* window, std::function<void()> help);
