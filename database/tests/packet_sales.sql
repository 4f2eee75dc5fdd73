-- A packet sold from an account: what it costs that account on a computer,
-- which the desk asks before it sells, and the sale that takes exactly that
-- price and no cent less.

\ir setup.sql

CALL chk.signature('"SessionsPacketPrice"(integer, integer, integer, integer)',
                   '"idClients" integer, "idComp" integer, "idTarif" integer, whole integer',
                   'TABLE(price numeric, discount integer)');

-- A packet of 9.99 all day beside an hourly window; computer 913 is a VIP
-- computer at 20 more, rounded up to the tariff's 0.10. Accounts without a
-- discount, at 15 off and at 100 off.
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder, isdelete) VALUES
    (991, 'chk packets', 0, 0, 60, 0.1, 3, 0);
INSERT INTO tarifsvariants (id, idtarifs, name, start, stop, cost, ispacket, daysofweek, condition) VALUES
    (991, 991, 'All day', '00:00', '00:00', 9.99, 1, '1234567', ''),
    (992, 991, 'Hourly', '00:00', '00:00', 60, 0, '1234567', '');
UPDATE computers SET isvip = 1 WHERE id = 913;
INSERT INTO registry (key, value) VALUES ('VIPk', '20')
ON CONFLICT (key) DO UPDATE SET value = excluded.value;
INSERT INTO accounts (id, name, isprivileged, privilegeddiscount) VALUES
    (991, 'chk none', false, 0), (992, 'chk fifteen', true, 15), (993, 'chk free', true, 100);
DO $$
BEGIN
    PERFORM zk_account_move(a.id, 50, 'correction', NULL, '2000-01-01', chk.value('boss_id')::integer)
       FROM accounts a WHERE a.id BETWEEN 991 AND 993;
END
$$;

DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES (0, 912, '9.99 0'), (991, 912, '9.99 0'),
                              -- 8.4915 to the cent
                              (992, 912, '8.49 15'),
                              -- 11.988 rounded up to 12.00, then 15 off
                              (992, 913, '10.20 15'),
                              (993, 912, '0.00 100')) AS t (acc, comp, expected)
    LOOP
        CALL chk.act_as('staff');
        SELECT p.price || ' ' || p.discount INTO v_got FROM "SessionsPacketPrice"(c.acc, c.comp, 991, 991) p;
        RESET SESSION AUTHORIZATION;
        IF v_got IS DISTINCT FROM c.expected THEN
            RAISE EXCEPTION 'FAIL: the packet costs account % on computer % %, expected %', c.acc, c.comp,
                v_got, c.expected;
        END IF;
    END LOOP;
END
$$;

-- Only a login that starts sessions asks; what is no packet of a tariff on
-- sale, or no account or computer of the club, has no price.
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(992, 912, 991, 991)', '42501', '{fnCompStart}');
CALL chk.expect('stranger', 'SELECT * FROM "SessionsPacketPrice"(992, 912, 991, 991)', '42501');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(902, 912, 991, 991)', 'P0002');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(9999, 912, 991, 991)', 'P0002');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(992, 917, 991, 991)', 'P0002');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(992, 912, 991, 992)', 'P0002');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(992, 912, 901, 991)', 'P0002');
CALL chk.expect('staff', 'SELECT * FROM "SessionsPacketPrice"(0, 912, 903, 903)', 'P0002');

-- The sale takes the price asked, to the cent, off the account.
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(992, 913, 991, 0, 0, 0, 10.19, 'k', '2041-01-01 10:00', '2041-01-02 00:00', 10.19, 991, 0)$$, 'ZK004');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(992, 913, 991, 0, 0, 0, 10.20, 'k', '2041-01-01 10:00', '2041-01-02 00:00', 10.20, 991, 0)$$, '00000');
DO $$
BEGIN
    IF (SELECT a.balance FROM accounts a WHERE a.id = 992) <> 39.80 THEN
        RAISE EXCEPTION 'FAIL: the account holds %, not 39.80', (SELECT a.balance FROM accounts a WHERE a.id = 992);
    END IF;
    CALL chk.sessions_agree_with_parts();
    CALL chk.balances_agree_with_movements();
END
$$;

ROLLBACK;
