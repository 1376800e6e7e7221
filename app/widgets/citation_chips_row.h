#pragma once

#include "kelvora_export.h"

#include "utils/citation_resolver.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace kelvora {

// Above an answer: how many cited articles the library holds and how many it does not
// ("۳ ماده مستند، ۱ مورد یافت نشد"), then one chip per cited article, in the order of the
// answer; a chip asks for its citation to be shown.
class KELVORA_APP_EXPORT CitationChipsRow : public QWidget {
    Q_OBJECT
public:
    explicit CitationChipsRow(const QList<ResolvedCitation> &citations, bool checked,
                              QWidget *parent = nullptr);

    // The summary line for these counts (distinct articles); `checked` false: the library
    // could not be asked.
    static QString summaryText(int verified, int notFound, int notChecked);
    QString summary() const;
    int chipCount() const { return int(_keys.size()); }
    QStringList keys() const { return _keys; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void chipClicked(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int _layoutChips(int width, bool place) const;

    QLabel *_summary;
    QList<QWidget *> _chips;
    QStringList _keys;
};

} // namespace kelvora
