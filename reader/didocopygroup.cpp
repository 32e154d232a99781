/*
 * Builds a copy of the DI/DO test controls as a group of its own. Its three buttons call handlers
 * of the DI/DO page, looked up on each click through the host by the object name "tsDIDO", so the
 * group keeps no pointer to that page. When the lookup returns null, a click does nothing.
 */
#include "didocopygroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "commandhost.h"
#include "didopage.h"
#include "widgets.h"

namespace q3l {

DidoCopyGroup::DidoCopyGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbSIDDIDOTest"));
    setTitle(QStringLiteral("DI/DO test"));
    auto *layout = new QHBoxLayout(this);

    auto *btnTestDIDO2 = makeButton(this, QStringLiteral("btnTestDIDO2"), QStringLiteral("Test DI/DO"));
    auto *btnSetDO2 = makeButton(this, QStringLiteral("btnSetDO2"), QStringLiteral("Set DO"));
    auto *btnDoToggle2 = makeButton(this, QStringLiteral("btnDoToggle2"), QStringLiteral("Toggle"));
    auto *chkDoDemo2 = makeCheck(this, QStringLiteral("chkDoDemo2"), QStringLiteral("Demo"));
    auto *chkDoInv2 = makeCheck(this, QStringLiteral("chkDoInv2"), QStringLiteral("Inv"));
    auto *edAutoDelay2 = makeEdit(this, QStringLiteral("edAutoDelay2"), QStringLiteral("100"), 4);
    // Capping the edit at its minimum width stops the box layout from stretching it.
    edAutoDelay2->setMaximumWidth(edAutoDelay2->minimumWidth());

    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoDelay2"), QStringLiteral("Delay:")));
    layout->addWidget(edAutoDelay2);
    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoDelay2Unit"), QStringLiteral("ms")));
    layout->addWidget(chkDoDemo2);
    layout->addWidget(chkDoInv2);
    // The stretch sits between the check boxes and the buttons, so the buttons stay at the right
    // edge.
    layout->addStretch(1);
    layout->addWidget(btnDoToggle2);
    layout->addWidget(btnSetDO2);
    layout->addWidget(btnTestDIDO2);

    // The buttons run the DI/DO page's handlers on that page's controls; this group's "Demo"
    // and "Inv" only count as output changes, and its delay is not read.
    connect(btnTestDIDO2, &QPushButton::clicked, this, [this] {
        if (DidoPage *page = didoPage())
            page->btnTestDIDOClick();
    });
    connect(btnSetDO2, &QPushButton::clicked, this, [this] {
        if (DidoPage *page = didoPage())
            page->btnSetDOClick();
    });
    connect(btnDoToggle2, &QPushButton::clicked, this, [this] {
        if (DidoPage *page = didoPage())
            page->btnDoToggleClick();
    });
    for (QCheckBox *box : { chkDoDemo2, chkDoInv2 })
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
}

DidoPage *DidoCopyGroup::didoPage() const
{
    // A fresh lookup on each call picks up whatever control the host holds under that name at the
    // time.
    return m_host.control<DidoPage>(QStringLiteral("tsDIDO"));
}

} // namespace q3l
