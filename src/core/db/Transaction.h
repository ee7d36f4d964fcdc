#pragma once
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"

// One transaction on the data module's connection, rolled back when the guard
// goes out of scope without commit(): an error that leaves a block by an
// exception or an early return can never leave the connection inside a
// transaction (which would make every later posting answer "busy").
//
// The connection is busy exactly while a guard is alive.
class TransactionBusy : public LxError {
public:
    TransactionBusy() : LxError(BusyText()) { }
};

class Transaction {
public:
    // Throws TransactionBusy when a transaction is already open and LxError
    // when none can be started.
    explicit Transaction(Tdm& data) : m_dm(data)
    {
        if (m_dm.inTransaction())
            throw TransactionBusy();
        if (!m_dm.BeginTrans()) {
            if (m_dm.lastFailureBusy())
                throw TransactionBusy();
            throw LxError(m_dm.lastError());
        }
    }
    // On the open account set; throws LxError when none is open.
    Transaction() : Transaction(openData()) { }
    ~Transaction()
    {
        if (!m_done)
            m_dm.RollbackTrans();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws LxError when the commit fails; the changes are rolled back then.
    // A change that is stored is announced to the open windows.
    void commit()
    {
        m_done = true;
        if (!m_dm.CommitTrans()) {
            if (m_dm.lastFailureBusy())
                throw TransactionBusy();
            throw LxError(m_dm.lastError());
        }
        BooksChanged::announce();
    }

    QSqlDatabase db() const { return m_dm.db(); }

private:
    static Tdm& openData()
    {
        if (!dm() || !dm()->isConnected())
            throw LxError(QStringLiteral("没有打开账套。"));
        return *dm();
    }

    Tdm& m_dm;
    bool m_done = false;
};
