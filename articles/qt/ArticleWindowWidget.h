// The article window: the shell's article window class with the article
// window logic plugged into its hooks.
#pragma once

#include "ShellWindowHost.h"
#include "shell/CatalogueWindow.h"

namespace articles::qt {

class ArticleWindowWidget : public shell::ArticleWindow {
  public:
    ArticleWindowWidget();

    bool command(int id) override;
    void activate(bool active) override;

  protected:
    void paintClient(QPainter& painter, const QRect& exposed) override;
    void sizeClient(const QSize& size) override;
    void vScroll(shell::ScrollCode code, int thumb) override;
    void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers) override;
    void clientDoubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers) override;

  private:
    ShellWindowHost host_;
};

}  // namespace articles::qt
