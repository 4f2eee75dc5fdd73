-- The ledger journal: every money event outside the tariff, with the login
-- that let it happen. Rows are only ever added, by the functions below and
-- by the session and shift functions; the table refuses changes and
-- deletions from anyone.

CREATE OR REPLACE FUNCTION zk_ledgerjournal_append_only()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    RAISE EXCEPTION 'the ledger journal is append-only: % refused', tg_op
        USING ERRCODE = '42501';
END
$$;
COMMENT ON FUNCTION zk_ledgerjournal_append_only() IS
    'Refuses every change and deletion of a journal row.';
GO

CREATE OR REPLACE FUNCTION zk_journal_add(journal_kind text, amount numeric, id_session integer,
                                          id_comp integer, id_client integer, detail text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    INSERT INTO ledgerjournal (kind, operator, idsessions, idcomputers, idclients, amount, detail)
    VALUES (journal_kind, zk_caller_id(), id_session, id_comp, id_client, round(coalesce(amount, 0), 4),
            left(coalesce(detail, ''), 1000));
END
$$;
COMMENT ON FUNCTION zk_journal_add(text, numeric, integer, integer, integer, text) IS
    'Adds one row to the ledger journal for the calling login, with the database''s time.';
GO

CREATE OR REPLACE FUNCTION "AccountsCorrection"("idClients" integer, "summa" numeric, "reason" text)
RETURNS numeric
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user    integer := zk_caller_id();
    v_summa   numeric;
    v_account accounts%ROWTYPE;
    v_balance numeric;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_summa := zk_require_money("AccountsCorrection"."summa", 'summa', 'signed');
    IF v_summa = 0 THEN
        RAISE EXCEPTION 'invalid value for parameter "summa": a correction of 0 changes nothing'
            USING ERRCODE = '22023';
    END IF;
    PERFORM zk_require_name("AccountsCorrection"."reason", 'reason');
    v_account := zk_lock_account(zk_require_value("AccountsCorrection"."idClients", 'idClients'), false);
    v_balance := zk_account_move(v_account.id, v_summa, 'correction', NULL,
                                 zk_open_shift_moment(localtimestamp(0), 'moment'), v_user);
    PERFORM zk_journal_add('correction', v_summa, NULL, NULL, v_account.id, "AccountsCorrection"."reason");
    RETURN v_balance;
END
$$;
COMMENT ON FUNCTION "AccountsCorrection"(integer, numeric, text) IS
    'Requires fnBossOptions. Books a correction of summa (signed, not 0) onto the balance of the account idClients with the reason (not blank), now, as a movement of kind correction and a row of the ledger journal; returns the balance after it. P0002 for an unknown or deleted account; 22023 for a sum of 0, NaN or above 1e9, or a blank reason; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repJournal"("begin" timestamp without time zone,
                                             "end" timestamp without time zone,
                                             "OperatorName" text DEFAULT NULL)
RETURNS TABLE (section text, operator text, kind text, recorded timestamp without time zone, computer integer,
               account text, amount numeric, count bigint, detail text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repJournal"."begin";
    v_end      timestamp without time zone := "spzk_repJournal"."end";
    v_operator text := zk_report_operator("spzk_repJournal"."OperatorName");
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    -- each operator's sums by kind come first, then what they sum
    RETURN QUERY
        WITH rows AS (
            SELECT j.id, u.name, j.kind, j.recorded, c.number, a.name AS account, j.amount, j.detail
              FROM ledgerjournal j
              JOIN users u ON u.id = j.operator
              LEFT JOIN computers c ON c.id = j.idcomputers
              LEFT JOIN accounts a ON a.id = j.idclients
             WHERE j.recorded > v_begin AND j.recorded <= v_end
               AND (v_operator IS NULL OR u.name = v_operator)
        )
        SELECT x.section, x.name, x.kind, x.recorded, x.number, x.account, x.amount, x.count, x.detail
          FROM (SELECT 'sum' AS section, r.name, r.kind, NULL::timestamp without time zone AS recorded,
                       NULL::integer AS number, NULL::text AS account, sum(r.amount) AS amount,
                       count(*) AS count, NULL::text AS detail, 0 AS part, 0::bigint AS id
                  FROM rows r GROUP BY r.name, r.kind
                UNION ALL
                SELECT 'row', r.name, r.kind, r.recorded, r.number, r.account, r.amount, 1::bigint, r.detail,
                       1, r.id
                  FROM rows r) x
         ORDER BY x.name, x.part, CASE WHEN x.part = 0 THEN x.kind END, x.recorded, x.id;
END
$$;
COMMENT ON FUNCTION "spzk_repJournal"(timestamp without time zone, timestamp without time zone, text) IS
    'Requires fnMainReport. The ledger journal recorded in (begin, end] by the database''s time, by operator: first a row of section sum for each kind the operator has (the amounts summed, count the rows), then the rows of section row (count 1) by time: the operator''s login, the kind (free_minute, repair, early_stop, move, owed, correction, statistics_cleared, shift_closed), the database''s time, the computer''s number and the account''s name where there is one, the amount (a refund, a cost owed, a correction, the sum of a close) and the detail. OperatorName NULL or blank: every operator. 22023 when end lies before begin, 22004 for NULL.';
GO
