-- The signed link between the desk and the club computers and the gateway.
--
-- linkkey: the club key, one row or none (the link is not signed). The
-- management makes it and copies it to the club computers and the gateway;
-- no other login ever reads it. A desk gets only the key of its own start,
-- derived from the club key and a start number that always grows, so the
-- club computers can tell a restarted desk from a replayed earlier one.
--
-- computers.signedlink: the computer runs our club client with the club
-- key, so the desk signs what it sends it and takes only signed answers.
-- Other clients never see a signature.

CREATE TABLE linkkey (
    key bytea NOT NULL CHECK (octet_length(key) = 32)
);
COMMENT ON TABLE linkkey IS
    'At most one row: the club key of the signed link. Read by the management only, through LinkKeyRead.';

CREATE SEQUENCE linkstarts;
COMMENT ON SEQUENCE linkstarts IS
    'The start numbers that LinkStart hands the desks: each start of a desk a larger one.';

ALTER TABLE computers
    ADD COLUMN signedlink smallint NOT NULL DEFAULT 0 CHECK (signedlink IN (0, 1));
COMMENT ON COLUMN computers.signedlink IS
    '1 when the computer runs our club client with the club key: the desk signs what it sends it and drops its unsigned answers.';

DROP FUNCTION IF EXISTS "ComputersSelect"();
DROP FUNCTION IF EXISTS "ComputersAdd"(integer, text, integer);
DROP FUNCTION IF EXISTS "ComputersUpdate"(integer, integer, text, integer);
GO
