-- A demo club to look around in: ten computers on loopback (127.0.0.2 to 127.0.0.11, where the
-- club-client simulator plays them), one of them VIP; a tariff with day and night prices, a
-- night packet and a price for long stays; an internet tariff; a few goods.
-- Run once by the set-up, as the superuser, on a freshly installed database.
BEGIN;

INSERT INTO computers (number, ipaddress, isvip)
SELECT n, '127.0.0.' || (n + 1), CASE WHEN n = 10 THEN 1 ELSE 0 END
  FROM generate_series(1, 10) AS n;

WITH games AS (
    INSERT INTO tarifs (name, internet, roundtime, roundmoney, sortorder)
    VALUES ('Games', 0, 60, 0.5, 1) RETURNING id
)
INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, ispacket, daysofweek, condition)
SELECT id, v.name, v.start::time, v.stop::time, v.cost, v.ispacket, v.days, v.condition
  FROM games, (VALUES
    ('Day',            '09:00', '22:00', 60, 0, '1234567', ''),
    ('Night',          '22:00', '09:00', 40, 0, '1234567', ''),
    ('Three hours on', '09:00', '22:00', 50, 0, '12345',   '>=/180'),
    ('Night packet',   '22:00', '08:00', 250, 1, '1234567', '')
  ) AS v(name, start, stop, cost, ispacket, days, condition);

WITH net AS (
    INSERT INTO tarifs (name, internet, roundtime, roundmoney, sortorder)
    VALUES ('Internet', 1, 60, 0.5, 2) RETURNING id
)
INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, ispacket, daysofweek, condition)
SELECT id, 'All day', '00:00', '00:00', 45, 0, '1234567', '' FROM net;

-- A customer account with 100 on it for the logon screen; the set-up gives it its password.
-- Run after the first logins exist: every balance change names the login that booked it.
WITH demo AS (
    INSERT INTO accounts (name, password, isenabled, balance, seccodes)
    VALUES ('demo', '', true, 100, repeat('0123456789', 8)) RETURNING id
)
INSERT INTO accountsmoney (idaccounts, moment, summa, balance, kind, operator, comment)
SELECT demo.id, localtimestamp(0), 100, 100, 'correction', (SELECT min(id) FROM users), 'demo club'
  FROM demo;
INSERT INTO registry (key, value) VALUES ('AccountSystem\bEnabled', '1')
ON CONFLICT (key) DO UPDATE SET value = excluded.value;

INSERT INTO servicesbase (name, price) VALUES
    ('Coffee', 2.5), ('Mineral water', 1.5), ('Chocolate bar', 2), ('CD-R', 1);

COMMIT;
