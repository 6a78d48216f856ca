#pragma once
// Puts a director code on a manager's persistence companion for the length of
// a load from a reference, and the manager's own back afterwards, also when
// the load throws. Same thread as the manager.

#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/bobjectdb.h"

namespace framework::bo {

class DirectorCodeSwap {
public:
    DirectorCodeSwap(TBASEObjectManager* m, const QString& code) : m_(m) {
        if (m_->DB) {
            saved_ = m_->DB->DirectorCode;
            m_->DB->DirectorCode = code;
        }
    }
    ~DirectorCodeSwap() {
        if (m_->DB)
            m_->DB->DirectorCode = saved_;
    }

private:
    TBASEObjectManager* m_;
    QString saved_;
};

} // namespace framework::bo
