-- Money on accounts: paying in and back at the desk, and sessions paid
-- from an account, each step with the balance it leaves.

\ir setup.sql

-- Paying in and back at the desk: each call in turn, with the balance and
-- the summary it leaves on its account (on 971 when it names an unknown or
-- deleted one); then the movements they recorded.
INSERT INTO accounts (id, name, isenabled, isblocked) VALUES (971, 'chk money', true, false),
    (972, 'chk money off', false, true);
DO $$
DECLARE
    c      record;
    v_got  text;
    v_acc  integer;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'Pay',    971, '100',             '2031-01-01 10:00:00.9', '00000', 100,          100),
            ('tech',  'Pay',    971, '0.5',             '2031-01-01 10:01',      '00000', 100.5,        100.5),
            ('boss',  'Return', 971, '30',              '2031-01-01 10:02',      '00000', 70.5,         100.5),
            ('boss',  'Return', 971, '70.51',           '2031-01-01 10:03',      '22023', 70.5,         100.5),
            ('boss',  'Return', 971, '70.5',            '2031-01-01 10:04',      '00000', 0,            100.5),
            ('boss',  'Return', 971, '0.0001',          '2031-01-01 10:05',      '22023', 0,            100.5),
            -- paying back is the management's: the desk is refused and nothing moves
            ('staff', 'Return', 971, '0.5',             '2031-01-01 10:05',      '42501', 0,            100.5),
            ('tech',  'Return', 971, '0.5',             '2031-01-01 10:05',      '42501', 0,            100.5),
            ('staff', 'Pay',    971, '0',               '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '-5',              '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '0.00004',         '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, 'NaN',             '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, 'Infinity',        '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '1000000000.0001', '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, NULL,              '2031-01-01 10:06',      '22004', 0,            100.5),
            ('staff', 'Pay',    971, '5',               NULL,                    '22004', 0,            100.5),
            ('boss',  'Return', 971, '-1',              '2031-01-01 10:06',      '22023', 0,            100.5),
            ('boss',  'Return', 971, 'NaN',             '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    902, '5',               '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('staff', 'Pay',    999999, '5',            '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('boss',  'Return', 902, '5',               '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('staff', 'Pay',    971, '1000000000',      '2031-01-01 10:07',      '00000', 1000000000,   1000000100.5),
            ('boss',  'Return', 971, '1000000000',      '2031-01-01 10:08',      '00000', 0,            1000000100.5),
            ('staff', 'Pay',    971, '12.34567',        '2031-01-01 10:09',      '00000', 12.3457,      1000000112.8457),
            -- a switched-off, blocked account is still paid into and back
            ('staff', 'Pay',    972, '5',               '2031-01-01 10:10',      '00000', 5,            5),
            ('boss',  'Return', 972, '5',               '2031-01-01 10:11',      '00000', 0,            5)
        ) AS t (who, fn, acc, summa, moment, expected, balance, summary)
    LOOP
        CALL chk.expect(c.who, format('SELECT "AccountsMoney%s"(%s, %s, %s)', c.fn, c.acc,
                                      coalesce(quote_literal(c.summa) || '::numeric', 'NULL'),
                                      coalesce(quote_literal(c.moment) || '::timestamp', 'NULL')),
                        c.expected);
        v_acc := CASE WHEN c.acc IN (971, 972) THEN c.acc ELSE 971 END;
        IF (SELECT ROW(a.balance, a.summary)::text FROM accounts a WHERE a.id = v_acc)
           <> ROW(c.balance::numeric(18,4), c.summary::numeric(18,4))::text THEN
            RAISE EXCEPTION 'FAIL: after AccountsMoney%(%, %) as % account % has %', c.fn, c.acc, c.summa, c.who, v_acc,
                (SELECT ROW(a.balance, a.summary)::text FROM accounts a WHERE a.id = v_acc);
        END IF;
    END LOOP;

    SELECT string_agg(format('%s %s %s %s %s', m.kind, m.summa, m.balance, m.moment,
                             replace(u.name, chk.value('boss'), 'boss')), ' | ' ORDER BY m.id)
      INTO v_got
      FROM accountsmoney m JOIN users u ON u.id = m.operator
     WHERE m.idaccounts = 971 AND m.idsessions IS NULL;
    v_got := replace(replace(v_got, chk.value('staff'), 'staff'), chk.value('tech'), 'tech');
    IF v_got IS DISTINCT FROM
           'pay 100.0000 100.0000 2031-01-01 10:00:00 staff | pay 0.5000 100.5000 2031-01-01 10:01:00 tech | '
           'return -30.0000 70.5000 2031-01-01 10:02:00 boss | return -70.5000 0.0000 2031-01-01 10:04:00 boss | '
           'pay 1000000000.0000 1000000000.0000 2031-01-01 10:07:00 staff | '
           'return -1000000000.0000 0.0000 2031-01-01 10:08:00 boss | pay 12.3457 12.3457 2031-01-01 10:09:00 staff'
       OR (SELECT count(*) FROM accountsmoney m WHERE m.idaccounts = 971) <> 7 THEN
        RAISE EXCEPTION 'FAIL: movements of account 971: %', v_got;
    END IF;
END
$$;

-- Sessions paid from account 981, which holds 50: each step in turn, with
-- the balance it leaves. <S> and <P> stand for the last session started
-- here and its current part (its last part once stopped). A refused step
-- changes nothing at all.
INSERT INTO accounts (id, name) VALUES (981, 'chk seq');
-- Everything a step could change: the account, how many sessions, parts and
-- movements there are, and the session with its parts.
CREATE FUNCTION chk.state_of_981(p_sess integer)
RETURNS text
LANGUAGE sql
AS $$
    SELECT concat_ws(' / ', (SELECT ROW(a.*)::text FROM accounts a WHERE a.id = 981),
                     (SELECT count(*) FROM sessions), (SELECT count(*) FROM sessionsadd),
                     (SELECT count(*) FROM accountsmoney),
                     (SELECT ROW(s.*)::text FROM sessions s WHERE s.id = p_sess),
                     (SELECT string_agg(ROW(a.*)::text, ' ' ORDER BY a.id) FROM sessionsadd a WHERE a.idsessions = p_sess));
$$;
DO $$
DECLARE
    c      record;
    v_got  text;
    v_sess integer;
    v_part integer;
    v_version bigint;
BEGIN
    PERFORM zk_account_move(981, 50, 'correction', NULL, '2000-01-01', chk.value('boss_id')::integer);
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30, ''s1'', ''2040-01-01 10:00'', ''2040-01-01 11:00'', 30, 0, 0)', '00000', 20),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:00'', 15, ''2040-01-01 10:30'')', '00000', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', 6, ''2040-01-01 10:31'')', 'ZK001', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', ''NaN'', ''2040-01-01 10:31'')', '22023', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', 5, ''2040-01-01 10:31'')', '00000', 0),  -- down to the limit
            ('staff', 'SessionsStopIt(<P>, ''2040-01-01 10:45'', 20)', '00000', 30),  -- 50 paid, 20 used
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30.0001, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', 'ZK001', 30),
            ('staff', 'SessionsGo(981, 911, 901, 1, 0, 0, 0, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 0, 0, 0)', '22023', 30),  -- post-paid
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, ''NaN'', ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', '22023', 30),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', '00000', 0),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-02 11:00'', ''NaN'')', '22023', 0),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-02 11:00'', 32.5)', '00000', 0),  -- cost above payed: nothing more
            -- credit down to -20
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 0, 0, 0, -20, <V>)', '00000', 0),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 20.0001, ''s3'', ''2040-01-03 10:00'', ''2040-01-03 11:00'', 20, 0, 0)', 'ZK001', 0),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 20, ''s3'', ''2040-01-03 10:00'', ''2040-01-03 11:00'', 20, 0, 0)', '00000', -20),
            -- blocked while its session runs: no more money from it, but
            -- the unused money still goes back
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 1, 0, 0, -20, <V>)', '00000', -20),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-03 12:00'', 1, ''2040-01-03 10:20'')', '55000', -20),
            ('staff', 'SessionsStopIt(<P>, ''2040-01-03 10:30'', 5)', '00000', -5),
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '55000', -5),
            ('staff', 'AccountsUnblock(981, <V>)', '00000', -5),
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 0, 0, 0, 0, -20, <V>)', '00000', -5),  -- switched off
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '55000', -5),
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 0, 0, 0, -20, <V>)', '00000', -5),
            ('boss',  'AccountsMoneyReturn(981, 1, ''2040-01-04 09:00'')', '22023', -5),  -- the credit is not cash
            ('staff', 'AccountsMoneyPay(981, 25, ''2040-01-04 09:00'')', '00000', 20),
            -- a repair moves no money
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '00000', 20),
            ('staff', 'SessionsStopIt(<P>, ''2040-01-04 10:01'', 0)', '00000', 20),
            -- a deleted account pays nothing more, and still gets back
            -- what its running session did not use
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 10, ''s5'', ''2040-01-05 10:00'', ''2040-01-05 11:00'', 10, 0, 0)', '00000', 10),
            ('boss',  'AccountsDelete(981, <V>)', '00000', 10),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-05 12:00'', 1, ''2040-01-05 10:10'')', 'P0002', 10),
            ('staff', 'SessionsGo(981, 912, 901, 0, 0, 0, 1, ''s6'', ''2040-01-05 10:00'', ''2040-01-05 11:00'', 1, 0, 0)', 'P0002', 10),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-05 10:20'', 4)', '00000', 16)
        ) AS t (who, stmt, expected, balance)
    LOOP
        SELECT max(s.id) INTO v_sess FROM sessions s WHERE s.idclients = 981;
        SELECT a.id INTO v_part FROM sessionsadd a WHERE a.idsessions = v_sess ORDER BY a.closed, a.id DESC LIMIT 1;
        CALL chk.let('S', coalesce(v_sess::text, 'NULL'));
        CALL chk.let('P', coalesce(v_part::text, 'NULL'));
        -- the account's version as the accounts window would read it now
        v_version := (SELECT zk_row_version(a.xmin) FROM accounts a WHERE a.id = 981);
        CALL chk.let('V', v_version::text);
        v_got := chk.state_of_981(v_sess);
        CALL chk.expect(c.who, 'SELECT * FROM "' || replace(c.stmt, '(', '"('), c.expected);
        IF c.expected <> '00000' AND v_got IS DISTINCT FROM chk.state_of_981(v_sess) THEN
            RAISE EXCEPTION 'FAIL: % was refused but changed something', c.stmt;
        END IF;
        IF (SELECT a.balance FROM accounts a WHERE a.id = 981) <> c.balance THEN
            RAISE EXCEPTION 'FAIL: after % the balance is %, expected %', c.stmt,
                (SELECT a.balance FROM accounts a WHERE a.id = 981), c.balance;
        END IF;
    END LOOP;

    IF (SELECT string_agg(format('%s %s %s %s', s.description, s.payed, s.cost, s.stopped), ' | ' ORDER BY s.id)
          FROM sessions s WHERE s.idclients = 981)
       IS DISTINCT FROM 's1 50.0000 20.0000 1 | s2 30.0000 32.5000 1 | s3 20.0000 5.0000 1 | s4 0.0000 0.0000 1 | s5 10.0000 4.0000 1' THEN
        RAISE EXCEPTION 'FAIL: sessions of account 981';
    END IF;
    SELECT string_agg(format('%s %s %s %s %s %s', m.kind, m.summa, m.balance, coalesce(s.description, '-'), m.moment,
                             CASE u.name WHEN chk.value('staff') THEN 'staff'
                                         WHEN chk.value('tech') THEN 'tech' ELSE 'boss' END),
                      ' | ' ORDER BY m.id)
      INTO v_got
      FROM accountsmoney m
      JOIN users u ON u.id = m.operator
      LEFT JOIN sessions s ON s.id = m.idsessions
     WHERE m.idaccounts = 981;
    IF v_got IS DISTINCT FROM
           'correction 50.0000 50.0000 - 2000-01-01 00:00:00 boss | '
           'session -30.0000 20.0000 s1 2040-01-01 10:00:00 staff | '
           'session -15.0000 5.0000 s1 2040-01-01 10:30:00 staff | '
           'session -5.0000 0.0000 s1 2040-01-01 10:31:00 staff | '
           'refund 30.0000 30.0000 s1 2040-01-01 10:45:00 staff | '
           'session -30.0000 0.0000 s2 2040-01-02 10:00:00 staff | '
           'session -20.0000 -20.0000 s3 2040-01-03 10:00:00 staff | '
           'refund 15.0000 -5.0000 s3 2040-01-03 10:30:00 staff | '
           'pay 25.0000 20.0000 - 2040-01-04 09:00:00 staff | '
           'session -10.0000 10.0000 s5 2040-01-05 10:00:00 staff | '
           'refund 6.0000 16.0000 s5 2040-01-05 10:20:00 tech' THEN
        RAISE EXCEPTION 'FAIL: movements of account 981: %', v_got;
    END IF;
END
$$;

CALL chk.sessions_agree_with_parts();
CALL chk.balances_agree_with_movements();

ROLLBACK;
