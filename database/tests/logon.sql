-- The logon: who may read the logon information and the rights list, and
-- what each group gets.

\ir setup.sql

CALL chk.expect('stranger', $$SELECT * FROM "GetLogonInfo"()$$, '42501');
CALL chk.expect('stranger', $$SELECT * FROM "FunctionsSelect"()$$, '42501');
CALL chk.expect('stranger', $$SELECT "OnInitDatabase"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "GetLogonInfo"()$$, '00000');
CALL chk.expect('staff', $$SELECT * FROM "FunctionsSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "OnInitDatabase"()$$, '00000');

-- Whether the login is a manager, the database's clock, and the rights of
-- its group.
DO $$
DECLARE
    c      record;
    v_mgr  integer;
    v_date timestamp;
    v_fns  text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 0, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnCurrentReport fnRemont1 fnRemontLong fnSideline fnManualPrint fnShellMode fnSendMessage'),
            ('tech',  0, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnCurrentReport fnRemont1 fnRemontLong fnSideline fnManualPrint fnShellMode fnSendMessage fnRemoteClientsManage'),
            ('boss',  1, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnMainReport fnCurrentReport fnLastSessions fnClearStatistics fnRemont1 fnRemontLong fnBossOptions fnRemoteControl fnSideline fnManualPrint fnShellMode fnSendMessage fnRemoteClientsManage fnManagerRights')
        ) AS t (who, manager, fns)
    LOOP
        CALL chk.act_as(c.who);
        SELECT g."isManager", g."Date" INTO v_mgr, v_date FROM "GetLogonInfo"() g;
        SELECT string_agg(f.name, ' ') INTO v_fns FROM "FunctionsSelect"() f;
        RESET SESSION AUTHORIZATION;
        IF v_mgr <> c.manager THEN
            RAISE EXCEPTION 'FAIL: GetLogonInfo as %: isManager %, expected %', c.who, v_mgr, c.manager;
        END IF;
        IF abs(extract(epoch FROM v_date - localtimestamp)) > 2 THEN
            RAISE EXCEPTION 'FAIL: GetLogonInfo as %: Date % is not the database clock', c.who, v_date;
        END IF;
        IF v_fns <> c.fns THEN
            RAISE EXCEPTION 'FAIL: FunctionsSelect as %: %', c.who, v_fns;
        END IF;
    END LOOP;
END
$$;

ROLLBACK;
