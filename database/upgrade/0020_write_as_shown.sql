-- A write from a settings page or the accounts window carries the version of
-- the row it showed (the value shown, for a key of the store) and is refused
-- when the row changed since: the selects return the version, and the forms
-- of the writes without it go, so that only the checked ones remain.

DROP FUNCTION IF EXISTS "TarifsSelect"();
DROP FUNCTION IF EXISTS "TarifsVariantsSelect"(integer);
DROP FUNCTION IF EXISTS "TarifsUpdate"(integer, text, integer, integer, integer, numeric);
DROP FUNCTION IF EXISTS "TarifsDelete"(integer);
DROP FUNCTION IF EXISTS "TarifsMoveUp"(integer);
DROP FUNCTION IF EXISTS "TarifsVariantsUpdate"(integer, text, timestamp without time zone,
                                               timestamp without time zone, numeric, text, integer, text);
DROP FUNCTION IF EXISTS "TarifsVariantsDelete"(integer);
DROP FUNCTION IF EXISTS "ServicesBaseSelect"();
DROP FUNCTION IF EXISTS "ServicesBaseUpdate"(text, text, numeric);
DROP FUNCTION IF EXISTS "ServicesBaseDelete"(text);
DROP FUNCTION IF EXISTS "ComputersSelect"();
DROP FUNCTION IF EXISTS "ComputersUpdate"(integer, integer, text, integer, integer);
DROP FUNCTION IF EXISTS "ComputersDelete"(integer);
DROP FUNCTION IF EXISTS "UsersSelect"();
DROP FUNCTION IF EXISTS "UsersDelete"(integer);
DROP FUNCTION IF EXISTS "UsersChangePass"(text, text);
DROP FUNCTION IF EXISTS "RightsSelect"();
DROP FUNCTION IF EXISTS "RightsUpdate"(integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "MappingsSelect"();
DROP FUNCTION IF EXISTS "MappingsDelete"(integer);
DROP FUNCTION IF EXISTS "AccountsSelect"(integer);
DROP FUNCTION IF EXISTS "AccountsUpdate"(integer, text, text, text, text, integer, integer, integer, integer, numeric);
DROP FUNCTION IF EXISTS "AccountsDelete"(integer);
DROP FUNCTION IF EXISTS "AccountsUpdateCodes"(integer, text);
DROP FUNCTION IF EXISTS "AccountsUnblock"(integer);
DROP FUNCTION IF EXISTS "AccountsDiscountSelect"();
DROP FUNCTION IF EXISTS "AccountsDiscountUpdate"(integer, numeric, integer);
DROP FUNCTION IF EXISTS "AccountsDiscountDelete"(numeric);
DROP FUNCTION IF EXISTS "RegistryInsert"(text, text);
GO
