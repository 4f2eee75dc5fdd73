-- The one rule for amounts of money: finite, at most 1e9 in size, kept to four
-- places rounded half away from zero, with the sign its parameter allows; and
-- the doors through which money comes in refuse what it refuses.

\ir setup.sql

DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            -- value, sign rule, the result or the SQLSTATE
            ('10', 'positive', '10.0000'),
            ('0.00005', 'positive', '0.0001'),         -- half away from zero
            ('0.00004', 'positive', '22023'),          -- rounds to nothing: no top-up
            ('0', 'positive', '22023'),
            ('-1', 'positive', '22023'),
            ('0', 'not_negative', '0.0000'),
            ('-0.00004', 'not_negative', '0.0000'),    -- what is kept is 0
            ('-0.00005', 'not_negative', '22023'),
            ('2.5', 'not_negative', '2.5000'),
            ('-2.5', 'signed', '-2.5000'),
            ('-0.00005', 'signed', '-0.0001'),
            ('1000000000', 'positive', '1000000000.0000'),
            ('1000000000.00004', 'positive', '1000000000.0000'),
            ('1000000000.0001', 'positive', '22023'),
            ('-1000000000.0001', 'signed', '22023'),
            ('NaN', 'positive', '22023'),
            ('NaN', 'not_negative', '22023'),
            ('NaN', 'signed', '22023'),
            ('Infinity', 'signed', '22023'),
            ('-Infinity', 'signed', '22023'),
            ('1', 'free', '22023')                      -- no such sign rule
        ) AS t(val, sign, expected)
    LOOP
        BEGIN
            v_got := zk_require_money(c.val::numeric, 'summa', c.sign)::text;
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        IF v_got IS DISTINCT FROM c.expected THEN
            RAISE EXCEPTION 'FAIL: zk_require_money(%, %) gave %, expected %', c.val, c.sign, v_got, c.expected;
        END IF;
    END LOOP;
    BEGIN
        PERFORM zk_require_money(NULL, 'summa', 'signed');
        RAISE EXCEPTION 'FAIL: zk_require_money took NULL';
    EXCEPTION WHEN null_value_not_allowed THEN
        NULL;
    END;
END
$$;

-- Through the doors: a top-up, a guest's payment, a price and a correction.
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 'NaN', localtimestamp(0))$$, '22023');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 'Infinity', localtimestamp(0))$$, '22023');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 0.00004, localtimestamp(0))$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 'NaN', 'nan', localtimestamp(0),
                                                      localtimestamp(0) + interval '1 hour', 'NaN', 0, 0)$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, 'ok', localtimestamp(0),
                                                      localtimestamp(0) + interval '1 hour', 'Infinity', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Infinite tea', '-Infinity')$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 0, 'NaN', (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 0, -20, (SELECT version FROM "AccountsSelect"(901)))$$, '00000');

-- The tables refuse what no function may store, whoever writes.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('UPDATE accounts SET balance = ''NaN'' WHERE id = 901'),
            ('UPDATE accounts SET zerobalance = -1000000001 WHERE id = 901'),
            ('UPDATE sessions SET payed = ''NaN'' WHERE id = (SELECT min(id) FROM sessions)'),
            ('UPDATE sessionsadd SET money = 1e10 WHERE id = (SELECT min(id) FROM sessionsadd)'),
            ('UPDATE shifts SET summa = ''NaN'''),
            ('UPDATE tarifsvariants SET cost = ''NaN'' WHERE id = 901')
        ) AS t(stmt)
    LOOP
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        IF v_got IS DISTINCT FROM '23514' THEN
            RAISE EXCEPTION 'FAIL: % gave %, expected 23514', c.stmt, v_got;
        END IF;
    END LOOP;
END
$$;

ROLLBACK;
