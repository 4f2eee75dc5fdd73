-- Discounts: which percent an account gets, and what its time then costs
-- when it is sold, added to, stopped by the desk and stopped at its end.

\ir setup.sql

-- The discount table from 100 on; each account's discount from its summary
-- and its privileged flag, as the pricing takes it and the desk reads it.
INSERT INTO accountsdiscount (summary, discount) VALUES (100, 5), (500, 25), (1000, 100);
CREATE TABLE chk.customers AS SELECT * FROM (VALUES
    (991, 'chk new', 0, false, 40),
    (992, 'chk below', 99.9999, false, 0),
    (993, 'chk at 100', 100, false, 0),
    (994, 'chk between', 499.9999, false, 0),
    (995, 'chk at 500', 500, false, 0),
    (996, 'chk far', 1000000, false, 0),
    (997, 'chk privileged', 1000, true, 50),
    (998, 'chk privileged none', 1000, true, 0),
    (999, 'chk privileged free', 0, true, 100)) AS t (id, name, summary, isprivileged, privilegeddiscount);
INSERT INTO accounts (id, name, isprivileged, privilegeddiscount)
SELECT c.id, c.name, c.isprivileged, c.privilegeddiscount FROM chk.customers c;
-- the summary is what was paid in
DO $$
BEGIN
    PERFORM zk_account_move(c.id, c.summary, 'pay', NULL, '2000-01-01', chk.value('boss_id')::integer)
       FROM chk.customers c WHERE c.summary > 0;
END
$$;
DO $$
DECLARE
    c     record;
    v_got integer;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES (991, 0), (992, 0), (993, 5), (994, 5), (995, 25), (996, 100),
                              -- a privileged account has its own discount, lower or higher
                              (997, 50), (998, 0), (999, 100)) AS t (acc, expected)
    LOOP
        CALL chk.act_as('staff');
        SELECT s.discount INTO v_got FROM "AccountsSelect"(c.acc) s;
        RESET SESSION AUTHORIZATION;
        IF v_got IS DISTINCT FROM c.expected
           OR v_got <> (SELECT zk_account_discount(a) FROM accounts a WHERE a.id = c.acc) THEN
            RAISE EXCEPTION 'FAIL: account % has the discount %, expected %', c.acc, v_got, c.expected;
        END IF;
    END LOOP;
END
$$;

-- The two forms of a discount: the part of a price paid, and the money at
-- the full price that a sum buys.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES (60::double precision, 0, 60::double precision, 60::double precision),
                              (60, 25, 45, 80),
                              (0.3, 10, 0.27, 0.3333333333333333),
                              (60, 50, 30, 120),
                              (60, 100, 0, 1e9)) AS t (amount, discount, price, money)
    LOOP
        IF abs(zk_discounted_price(c.amount, c.discount) - c.price) > 1e-12
           OR abs(zk_money_before_discount(c.amount, c.discount) - c.money) > 1e-6 THEN
            RAISE EXCEPTION 'FAIL: % at % percent off costs %, and buys what % buys', c.amount, c.discount,
                zk_discounted_price(c.amount, c.discount), zk_money_before_discount(c.amount, c.discount);
        END IF;
    END LOOP;
END
$$;

-- Sessions at 60 an hour, charged in whole units (so 21 minutes at 25 off
-- cost 16, not 15.75), on the accounts above: what a sum buys and what a
-- stop must charge at each discount, and a guest at the full price.
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder, isdelete) VALUES
    (991, 'chk flat', 0, 0, 60, 1, 3, 0);
INSERT INTO tarifsvariants (id, idtarifs, name, start, stop, cost, ispacket, daysofweek, condition) VALUES
    (991, 991, 'All day', '00:00', '00:00', 60, 0, '1234567', ''),
    (992, 991, 'Packet', '00:00', '00:00', 100, 1, '1234567', '');
DO $$
BEGIN
    PERFORM zk_account_move(a.id, 200, 'correction', NULL, '2000-01-01', chk.value('boss_id')::integer)
       FROM accounts a WHERE a.id BETWEEN 991 AND 999;
END
$$;
DO $$
DECLARE
    c      record;
    v_sess integer;
    v_part integer;
    -- the version of the row of 500 as the settings page reads it
    v_500  bigint := (SELECT zk_row_version(d.xmin) FROM accountsdiscount d WHERE d.summary = 500);
BEGIN
    CALL chk.let('D500', v_500::text);
    FOR c IN
        SELECT * FROM (VALUES
            -- 30 buys 30 minutes for a guest, 40 at 25 off, an hour at 50 off
            ('G', 'SessionsGo(0, 911, 991, 0, 0, 0, 30, ''g'', ''2041-01-01 10:00'', ''2041-01-01 10:31'', 30, 0, 0)', 'ZK004'),
            ('G', 'SessionsGo(0, 911, 991, 0, 0, 0, 30, ''g'', ''2041-01-01 10:00'', ''2041-01-01 10:30'', 30, 0, 0)', '00000'),
            ('G', 'SessionsStopIt(<P>, ''2041-01-01 10:20'', 19.99)', 'ZK004'),
            ('G', 'SessionsStopIt(<P>, ''2041-01-01 10:20'', 20)', '00000'),
            ('A', 'SessionsGo(995, 912, 991, 0, 0, 0, 30, ''a'', ''2041-01-01 10:00'', ''2041-01-01 10:41'', 30, 0, 0)', 'ZK004'),
            ('A', 'SessionsGo(995, 912, 991, 0, 0, 0, 30, ''a'', ''2041-01-01 10:00'', ''2041-01-01 10:40'', 30, 0, 0)', '00000'),
            -- the discount stays as sold: the table's change reaches the next sale
            ('A', 'AccountsDiscountDelete(500, <D500>)', '00000'),
            ('A', 'SessionsAddMoney(<S>, <P>, ''2041-01-01 11:01'', 15, ''2041-01-01 10:10'')', 'ZK004'),
            ('A', 'SessionsAddMoney(<S>, <P>, ''2041-01-01 11:00'', 15, ''2041-01-01 10:10'')', '00000'),
            ('A', 'SessionsStopIt(<P>, ''2041-01-01 10:21'', 15.99)', 'ZK004'),
            ('A', 'SessionsStopIt(<P>, ''2041-01-01 10:21'', 16)', '00000'),
            ('B', 'SessionsGo(995, 912, 991, 0, 0, 0, 30, ''b'', ''2041-01-02 10:00'', ''2041-01-02 10:32'', 30, 0, 0)', 'ZK004'),
            ('B', 'SessionsGo(995, 912, 991, 0, 0, 0, 30, ''b'', ''2041-01-02 10:00'', ''2041-01-02 10:31'', 30, 0, 0)', '00000'),
            ('P', 'SessionsGo(997, 913, 991, 0, 0, 0, 30, ''p'', ''2041-01-01 10:00'', ''2041-01-01 11:01'', 30, 0, 0)', 'ZK004'),
            ('P', 'SessionsGo(997, 913, 991, 0, 0, 0, 30, ''p'', ''2041-01-01 10:00'', ''2041-01-01 11:00'', 30, 0, 0)', '00000'),
            -- a minute at 50 off is 0.5, charged as a whole unit
            ('P', 'SessionsStopIt(<P>, ''2041-01-01 10:01'', 0.99)', 'ZK004'),
            ('P', 'SessionsStopIt(<P>, ''2041-01-01 10:01'', 1)', '00000'),
            ('N', 'SessionsGo(998, 914, 991, 0, 0, 0, 30, ''n'', ''2041-01-01 10:00'', ''2041-01-01 10:31'', 30, 0, 0)', 'ZK004'),
            ('N', 'SessionsGo(998, 914, 991, 0, 0, 0, 30, ''n'', ''2041-01-01 10:00'', ''2041-01-01 10:30'', 30, 0, 0)', '00000'),
            -- free time: any sum buys all one sale gives, and its stop charges nothing
            ('F', 'SessionsGo(999, 915, 991, 0, 0, 0, 1, ''f'', ''2041-01-01 10:00'', ''2041-01-02 10:00'', 1, 0, 0)', 'ZK004'),
            ('F', 'SessionsGo(999, 915, 991, 0, 0, 0, 1, ''f'', ''2041-01-01 10:00'', ''2041-01-02 09:59'', 1, 0, 0)', '00000'),
            ('F', 'SessionsStopIt(<P>, ''2041-01-01 15:00'', 0)', '00000'),
            -- a packet at 50 off costs half its price
            ('K', 'SessionsGo(997, 916, 991, 0, 0, 0, 49.99, ''k'', ''2041-01-01 10:00'', ''2041-01-01 12:00'', 49.99, 992, 0)', 'ZK004'),
            ('K', 'SessionsGo(997, 916, 991, 0, 0, 0, 50, ''k'', ''2041-01-01 10:00'', ''2041-01-01 12:00'', 50, 992, 0)', '00000')
        ) AS t (session, stmt, expected)
    LOOP
        SELECT max(s.id) INTO v_sess FROM sessions s WHERE s.description = lower(c.session);
        SELECT a.id INTO v_part FROM sessionsadd a WHERE a.idsessions = v_sess ORDER BY a.closed, a.id DESC LIMIT 1;
        CALL chk.let('S', coalesce(v_sess::text, 'NULL'));
        CALL chk.let('P', coalesce(v_part::text, 'NULL'));
        CALL chk.expect(CASE WHEN c.stmt LIKE 'AccountsDiscount%' THEN 'boss' ELSE 'staff' END,
                        'SELECT * FROM "' || replace(c.stmt, '(', '"('), c.expected);
    END LOOP;
    CALL chk.sessions_agree_with_parts();
    CALL chk.balances_agree_with_movements();
END
$$;

-- What each account paid: the stop's cost, and the money its movements
-- took (sold, added, given back) is that cost. Session b runs to its end,
-- where the database stops it at the discount it was sold at (5 off, the
-- row of 500 gone): 31 minutes cost 29.45, charged 30.
DO $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('staff');
    PERFORM * FROM "SessionsStopOverdue"('2041-01-02 10:31');
    RESET SESSION AUTHORIZATION;
    SELECT string_agg(format('%s %s %s %s', s.description, s.discount, s.cost,
                             coalesce(-(SELECT sum(m.summa) FROM accountsmoney m WHERE m.idsessions = s.id), s.cost)),
                      ' | ' ORDER BY s.description)
      INTO v_got
      FROM sessions s WHERE s.idtarifs = 991 AND s.description IN ('g', 'a', 'b', 'p', 'n', 'f');
    IF v_got IS DISTINCT FROM 'a 25 16.0000 16.0000 | b 5 30.0000 30.0000 | f 100 0.0000 0.0000 | '
                              'g 0 20.0000 20.0000 | n 0 30.0000 30.0000 | p 50 1.0000 1.0000' THEN
        RAISE EXCEPTION 'FAIL: discounted sessions: %', v_got;
    END IF;

    -- The reports count what was taken: the period's time bought from
    -- accounts is the money of their sessions' parts, at the discount,
    -- beside the guest's cash at the full price.
    SELECT string_agg(format('%s %s', c.kind, c.summa), ' | ' ORDER BY c.kind)
      INTO v_got
      FROM (SELECT r.kind, sum(r.summa) AS summa
              FROM zk_report_cash_moments('2041-01-01', '2041-01-03') r
             WHERE r.kind IN ('time', 'accounttime')
             GROUP BY r.kind) c;
    IF v_got IS DISTINCT FROM 'accounttime 186.0000 | time 20.0000' THEN
        RAISE EXCEPTION 'FAIL: the period''s money for time: %', v_got;
    END IF;
END
$$;

ROLLBACK;
