-- The database checks customers' logons itself, so that no login ever reads a
-- password hash or a security code it could test offline, and a password the
-- office changes counts at the next logon.
--
-- logonsecret: one random key of the club, read by no login. It makes the
-- stand-in salt of an account that does not exist (the same every time, so
-- that it cannot be told from a real one) and the keys under which failed
-- logons are counted.
--
-- accountlogonfailures: the failed logons of the last minute, each under a
-- keyed digest of the name or number typed, never the text itself (a
-- customer may type his password into the name).
--
-- The stored passwords stay as they are: the same Argon2id strings.

CREATE TABLE logonsecret (
    secret bytea NOT NULL CHECK (octet_length(secret) >= 32)
);
COMMENT ON TABLE logonsecret IS
    'One row: the club''s random key for the stand-in salts of unknown accounts and the keys of accountlogonfailures. No login reads it.';
-- two version-4 UUIDs hold 244 random bits from the server's strong source
INSERT INTO logonsecret (secret)
VALUES (decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex'));

CREATE TABLE accountlogonfailures (
    login  bytea NOT NULL,
    failed timestamp with time zone NOT NULL DEFAULT now()
);
CREATE INDEX accountlogonfailures_login ON accountlogonfailures (login, failed);
COMMENT ON TABLE accountlogonfailures IS
    'Failed customer logons of the last minute, under a keyed digest of the name or number typed.';

-- The list of accounts no longer carries the hash and the codes.
DROP FUNCTION IF EXISTS "AccountsSelect"(integer);
GO
